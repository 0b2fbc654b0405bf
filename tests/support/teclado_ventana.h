#pragma once

// Typing into a field of a window as the operator does: the field takes the focus, what it held
// is selected, and the text is typed over it key by key.

#include "platform/text_box.h"

#include <QString>
#include <QTest>

namespace ventana_testing {

inline void escribir(platform::TextBox* campo, const QString& texto) {
    campo->setFocus();
    campo->selectAll();
    QTest::keyClicks(campo, texto);
}

} // namespace ventana_testing
