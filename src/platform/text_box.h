#pragma once

#include <QLineEdit>

class QKeyEvent;

namespace platform {

// An entry field bound to a column: the line edit of the program's windows, carrying the name of
// the column it shows (DataField) and a free text (Tag) that windows use to mark lookups.
class TextBox : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
    Q_PROPERTY(int Index READ index WRITE setIndex)

public:
    explicit TextBox(QWidget* parent = nullptr) : QLineEdit(parent) {}

    const QString& dataField() const { return dataField_; }
    void setDataField(const QString& column) { dataField_ = column; }
    const QString& tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    // The field's position in its window's field list (its control-array index).
    int index() const { return index_; }
    void setIndex(int index) { index_ = index; }

private:
    QString dataField_;
    QString tag_;
    int index_ = -1;
};

// Key codes of the original platform, which the program's key handlers test.
namespace keycode {
inline constexpr int Back = 8;
inline constexpr int Tab = 9;
inline constexpr int Return = 13;
inline constexpr int Escape = 27;
inline constexpr int PageUp = 33;
inline constexpr int PageDown = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112; // F2 to F12 follow in order
} // namespace keycode

// The platform key code of a Qt key event (letters as capitals, digits as themselves); 0 when the
// key has none.
int keyCodeOf(const QKeyEvent& event);
// Shift 1, Ctrl 2, Alt 4, as the platform's key handlers receive them.
int shiftStateOf(const QKeyEvent& event);

} // namespace platform
