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
# Only targets that link orvik_flags get it: the project's own code (with the code Qt generates for
# it), never the outside headers, which come in as system headers.
if(ORVIK_WERROR)
  target_compile_options(orvik_flags INTERFACE -Werror)
endif()
if(ORVIK_SANITIZE)
  target_compile_options(orvik_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(orvik_flags INTERFACE -fsanitize=address,undefined)
endif()

# Linking: some thirty programs, each with the sanitizers' runtime and full debug information. lld
# links them in less than half the default linker's time; it is used wherever the compiler can drive it.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ORVIK_HAVE_LLD)
if(ORVIK_HAVE_LLD)
  target_link_options(orvik_flags INTERFACE -fuse-ld=lld)
endif()

# Build cost. Every target made by the helpers below compiles its sources in batches (unity build)
# and reuses one of four precompiled headers built once for the whole tree, instead of parsing the
# Qt headers again in every file and every target. A source that cannot share a batch is marked
# SKIP_UNITY_BUILD_INCLUSION where it is listed.
option(ORVIK_UNITY_BUILD "Compile each target's sources in batches" ON)
set(ORVIK_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

# The header sets: core targets, widget targets, and the same two with the test frameworks.
set(ORVIK_PCH_CORE
  <QtCore/QByteArray> <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QHash>
  <QtCore/QObject> <QtCore/QSettings> <QtCore/QFile> <QtCore/QDir> <QtCore/QVariant>
  <array> <cstdint> <cstring> <functional> <memory> <optional> <span> <string> <vector>)
set(ORVIK_PCH_GUI ${ORVIK_PCH_CORE}
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QComboBox> <QtWidgets/QLineEdit>
  <QtWidgets/QPushButton> <QtWidgets/QLabel> <QtWidgets/QTreeWidget> <QtWidgets/QTableWidget>
  <QtWidgets/QLayout> <QtWidgets/QCheckBox> <QtWidgets/QGroupBox> <QtWidgets/QTabWidget>)

# One small object library per header set holds the precompiled header; the compile options of a
# target that reuses it must match (same flags target, -fPIC everywhere through Qt), which
# -Winvalid-pch reports otherwise.
set(_orvik_pch_dir ${CMAKE_BINARY_DIR}/orvik_pch)
# Written only when missing or different: a new time stamp would rebuild every precompiled header,
# and with them every source that uses one, at each configure.
file(CONFIGURE OUTPUT ${_orvik_pch_dir}/pch_anchor.cpp
  CONTENT "// Holds a precompiled header shared by several targets.\n")
function(_orvik_pch_holder name)
  cmake_parse_arguments(arg "" "" "LIBS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${_orvik_pch_dir}/pch_anchor.cpp)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF AUTOUIC OFF)
  target_link_libraries(${name} PRIVATE orvik_flags ${arg_LIBS})
  target_precompile_headers(${name} PRIVATE ${arg_HEADERS})
endfunction()
_orvik_pch_holder(orvik_pch_core LIBS Qt6::Core HEADERS ${ORVIK_PCH_CORE})
_orvik_pch_holder(orvik_pch_gui LIBS Qt6::Core Qt6::Gui Qt6::Widgets HEADERS ${ORVIK_PCH_GUI})

# orvik_build_cost(target kind): batches the target's sources and gives it the shared precompiled
# header of its kind (core, gui, core_test, gui_test).
# The test framework defines QT_TESTCASE_BUILDDIR as the target's own build folder, so a widget test
# program outside tests/ gets a header of its own folder (made once per folder).
function(orvik_build_cost target kind)
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD ${ORVIK_UNITY_BUILD}
    UNITY_BUILD_MODE BATCH
    UNITY_BUILD_BATCH_SIZE ${ORVIK_UNITY_BATCH_SIZE})
  if(ORVIK_UNITY_BUILD)
    # A batched source is an included file to the compiler, which then warns about every test
    # fixture in an anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
  set(holder orvik_pch_${kind})
  if(kind STREQUAL "gui_test" AND NOT CMAKE_CURRENT_BINARY_DIR STREQUAL "${PROJECT_BINARY_DIR}/tests")
    string(MAKE_C_IDENTIFIER "${CMAKE_CURRENT_SOURCE_DIR}" folder)
    string(MD5 folder "${folder}")
    string(SUBSTRING "${folder}" 0 8 folder)
    set(holder orvik_pch_gui_test_${folder})
    if(NOT TARGET ${holder})
      _orvik_pch_holder(${holder} LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Test GTest::gtest
        HEADERS ${ORVIK_PCH_GUI} <QtTest/QTest> <gtest/gtest.h>)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# orvik_core_library(name) / orvik_gui_library(name): a static library rooted at src/.
function(orvik_core_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC orvik_flags Qt6::Core)
  orvik_build_cost(${name} core)
endfunction()

function(orvik_gui_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC orvik_flags Qt6::Core Qt6::Gui Qt6::Widgets)
  orvik_build_cost(${name} gui)
endfunction()
