#pragma once

#include "operator_dialogs.h"

namespace platform {

// The operator dialogs as real Qt windows: message boxes with the exact buttons, icon, title and
// default button, input boxes, the open-file dialog and modal windows.
class QtOperatorDialogs final : public OperatorDialogs {
public:
    int messageBox(const MessageBoxRequest& request) override;
    std::optional<QString> inputBox(const InputBoxRequest& request) override;
    std::optional<QString> openFileDialog(const FileDialogRequest& request) override;
    std::optional<QString> saveFileDialog(const FileDialogRequest& request) override;
    int showModal(QDialog& window) override;
};

// The Qt file-dialog filter for a filter text of description and pattern pairs joined by "|".
QString qtFileFilter(const QString& filter);

} // namespace platform
