// Fuzz target of the JSON reader and the script evaluator: any input must give a tree and an error
// text, or a script's output or run-time error, never a crash, a hang or a sanitizer report.
#include "json/json_parser.h"
#include "json/json_script.h"

#include "platform/operator_dialogs.h"
#include "platform/runtime_error.h"

#include <QString>

#include <cstdint>
#include <cstring>

namespace {

// Answers every box at once: message boxes with their default button, input boxes with their
// default text.
class SilentDialogs final : public platform::OperatorDialogs {
public:
    int messageBox(const platform::MessageBoxRequest& request) override { return request.defaultAnswer(); }
    std::optional<QString> inputBox(const platform::InputBoxRequest& request) override {
        return request.defaultText;
    }
    std::optional<QString> openFileDialog(const platform::FileDialogRequest&) override {
        return std::nullopt;
    }
    int showModal(QDialog&) override { return 0; }
};

// The first byte chooses how the rest is read: as UTF-8 text, or as raw 16-bit text units, which
// reach characters (lone surrogates, NULs) that UTF-8 decoding would replace.
QString textOf(const std::uint8_t* data, std::size_t size) {
    if ((data[0] & 1) == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    QString text(static_cast<qsizetype>((size - 1) / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data + 1, static_cast<std::size_t>(text.size()) * sizeof(QChar));
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static SilentDialogs dialogs;
    platform::setDialogs(&dialogs);
    if (size == 0)
        return 0;
    const QString text = textOf(data, size);

    const json::JsonValue tree = json::AnalizarJSON(text);
    const QString errors = json::ErroresJSON();
    if (errors.isEmpty() && !tree.isObject() && !tree.isArray())
        __builtin_trap(); // a parse without errors gives an object or an array

    json::cJSONScript script;
    for (int run = 0; run < 2; ++run) {
        try {
            (void)script.Eval(text);
        } catch (const platform::RuntimeError&) {
            // A script whose values have the wrong kind fails with a run-time error, by design.
        }
    }
    return 0;
}
