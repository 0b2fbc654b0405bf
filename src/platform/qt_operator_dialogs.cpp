/*
 * Shows the operator dialogs as Qt widgets, each parented to the active window when there is one.
 * For a message box, buttonsOf() turns the request's button set into an ordered list of Qt button,
 * answer code and caption. The order of that list fixes both the order in which buttons are added
 * and the 1-based defaultButton numbering. The button the operator clicks is mapped back to its
 * answer code. The input and file dialogs return std::nullopt when cancelled. qtFileFilter()
 * rewrites the "|"-separated filter text into Qt's ";;" form.
 */
#include "qt_operator_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace platform {

namespace {

// One button of a message box: the Qt button used to find which one was clicked, the answer code
// returned for it, and its UTF-8 caption, where "&" marks the keyboard mnemonic.
struct ButtonChoice {
    QMessageBox::StandardButton button;
    int answer;
    const char* caption;
};

std::vector<ButtonChoice> buttonsOf(Buttons buttons) {
    switch (buttons) {
    case Buttons::OK:
        return {{QMessageBox::Ok, answer::OK, "Aceptar"}};
    case Buttons::OKCancel:
        return {{QMessageBox::Ok, answer::OK, "Aceptar"}, {QMessageBox::Cancel, answer::Cancel, "Cancelar"}};
    case Buttons::AbortRetryIgnore:
        return {{QMessageBox::Abort, answer::Abort, "&Anular"},
                {QMessageBox::Retry, answer::Retry, "&Reintentar"},
                {QMessageBox::Ignore, answer::Ignore, "&Omitir"}};
    case Buttons::YesNoCancel:
        return {{QMessageBox::Yes, answer::Yes, "&Sí"},
                {QMessageBox::No, answer::No, "&No"},
                {QMessageBox::Cancel, answer::Cancel, "Cancelar"}};
    case Buttons::YesNo:
        return {{QMessageBox::Yes, answer::Yes, "&Sí"}, {QMessageBox::No, answer::No, "&No"}};
    case Buttons::RetryCancel:
        return {{QMessageBox::Retry, answer::Retry, "&Reintentar"},
                {QMessageBox::Cancel, answer::Cancel, "Cancelar"}};
    }
    // Reached only for a value outside the enumeration; such a request gets a single OK button.
    return {{QMessageBox::Ok, answer::OK, "Aceptar"}};
}

QMessageBox::Icon iconOf(Icon icon) {
    switch (icon) {
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        // The platform's exclamation icon is shown as Qt's warning icon.
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::None:
        break;
    }
    // Icon::None and any unlisted value give a box without an icon.
    return QMessageBox::NoIcon;
}

} // namespace

int QtOperatorDialogs::messageBox(const MessageBoxRequest& request) {
    QMessageBox box(iconOf(request.icon),
                    request.title.isEmpty() ? QApplication::applicationName() : request.title, request.text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    const auto choices = buttonsOf(request.buttons);
    for (std::size_t i = 0; i < choices.size(); ++i) {
        QPushButton* button = box.addButton(choices[i].button);
        button->setText(QString::fromUtf8(choices[i].caption));
        // defaultButton counts from 1 in list order: 2 in a YesNoCancel box makes "No" the
        // default. Zero or an out-of-range number leaves the choice of default to Qt.
        if (static_cast<int>(i) + 1 == request.defaultButton)
            box.setDefaultButton(button);
    }
    // Escape answers Cancel where there is one; the close box likewise.
    box.exec();
    // A press that matches no listed button, including no press at all, falls through to the
    // answer after the loop.
    const auto pressed = box.standardButton(box.clickedButton());
    for (const auto& choice : choices) {
        if (choice.button == pressed)
            return choice.answer;
    }
    // The fallback answer is OK for an OK-only box, since there is no Cancel to report, and Cancel
    // for every other button set.
    return request.buttons == Buttons::OK ? answer::OK : answer::Cancel;
}

std::optional<QString> QtOperatorDialogs::inputBox(const InputBoxRequest& request) {
    bool accepted = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), request.title, request.prompt,
                                               request.hidden ? QLineEdit::Password : QLineEdit::Normal,
                                               request.defaultText, &accepted);
    // Only cancelling gives std::nullopt. An accepted empty entry comes back as an empty text, so
    // callers can tell the two apart.
    if (!accepted)
        return std::nullopt;
    return text;
}

QString qtFileFilter(const QString& filter) {
    // "Text|*.txt;*.csv|All|*.*" becomes "Text (*.txt *.csv);;All (*.*)". A trailing description
    // without a pattern is dropped, so "A|*.a|B" gives "A (*.a)".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        filters << parts.at(i) + QStringLiteral(" (") + patterns + u')';
    }
    // A filter without any "|", such as "*.txt", is handed to Qt unchanged. An empty filter gives
    // an empty text, which means no filter.
    if (filters.isEmpty() && !filter.isEmpty())
        filters << filter;
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> QtOperatorDialogs::openFileDialog(const FileDialogRequest& request) {
    const QString path = QFileDialog::getOpenFileName(QApplication::activeWindow(), request.title,
                                                      request.folder, qtFileFilter(request.filter));
    // Qt returns an empty path when the dialog is cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtOperatorDialogs::saveFileDialog(const FileDialogRequest& request) {
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), request.title,
                                                      request.folder, qtFileFilter(request.filter));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

int QtOperatorDialogs::showModal(QDialog& window) {
    // The result is QDialog::exec()'s code: Accepted, Rejected or whatever value was passed to
    // done().
    return window.exec();
}

} // namespace platform
