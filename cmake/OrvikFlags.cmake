# One interface target carries the language level, warnings and Qt hygiene defines; every target links it.
add_library(orvik_flags INTERFACE)
target_compile_features(orvik_flags INTERFACE cxx_std_20)
target_compile_options(orvik_flags INTERFACE
  -Wall -Wextra -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor -Winvalid-pch)
target_compile_definitions(orvik_flags INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_DISABLE_DEPRECATED_UP_TO=0x060400)
if(ORVIK_SANITIZE)
  target_compile_options(orvik_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(orvik_flags INTERFACE -fsanitize=address,undefined)
endif()

# Precompiled Qt headers: one header set for core targets, one for widget targets.
set(ORVIK_PCH_CORE
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
  <QtCore/QObject> <QtCore/QSettings> <QtCore/QFile> <QtCore/QDir> <QtCore/QVariant>
  <array> <cstdint> <cstring> <functional> <memory> <optional> <span> <string> <vector>)
set(ORVIK_PCH_GUI ${ORVIK_PCH_CORE}
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QComboBox> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QLabel> <QtWidgets/QTreeWidget> <QtWidgets/QTableWidget>
  <QtWidgets/QLayout> <QtWidgets/QCheckBox> <QtWidgets/QGroupBox> <QtWidgets/QTabWidget>)

# orvik_core_library(name) / orvik_gui_library(name): a static library rooted at src/.
function(orvik_core_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC orvik_flags Qt6::Core)
  target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_CORE})
endfunction()

function(orvik_gui_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC orvik_flags Qt6::Core Qt6::Gui Qt6::Widgets)
  target_precompile_headers(${name} PRIVATE ${ORVIK_PCH_GUI})
endfunction()
