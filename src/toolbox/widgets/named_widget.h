#pragma once

#include <QtCore/QAnyStringView>
#include <QtWidgets/QWidget>

namespace orvik {

// Gives the widget (or any object) its object name, the name the settings files and the tests find
// it by, and returns it.
template <class W>
W *Named(W *object, QAnyStringView name)
{
    object->setObjectName(name);
    return object;
}

// Makes a W, child of `parent`, with that object name.
template <class W>
W *MakeNamed(QWidget *parent, QAnyStringView name)
{
    return Named(new W(parent), name);
}

} // namespace orvik
