#pragma once

#include "connection_state.h"
#include "provider.h"

#include <memory>
#include <optional>
#include <vector>

namespace ado::detail {

// The state behind a Recordset and the Field handles it gives out: the rows fetched so far, the
// position, and the pending edit. It stays at one address for the recordset's whole life, so
// Field handles keep working across Close and Open.
class RecordsetCore {
public:
    void openOn(std::shared_ptr<ConnectionState> connection, std::unique_ptr<Cursor> cursor, QString source,
                long cursorType, long lockType, const QString& table = {});
    void close();
    void reset() noexcept;

    bool isOpen() const { return open_; }
    void requireOpen() const {
        if (!open_)
            raiseClosed();
    }

    bool bof();
    bool eof() {
        // On a row already read, and not adding one: not at the end, without asking further.
        if (open_ && editMode_ != 2 && position_ >= 0 && position_ < fetchedEnd())
            return false;
        return eofPastKeptRows();
    }
    void moveFirst();
    void moveNext() {
        if (open_ && forwardOnlyRead_ && editMode_ == 0 && !exhausted_ && rows_.size() == 1 &&
            position_ == base_ && !deleted_.front()) {
            readNextInPlace();
            return;
        }
        moveNextInGeneral();
    }
    void movePrevious();
    void moveLast();
    long recordCount();
    std::vector<std::vector<platform::Value>> getRows(long count);

    int fieldCount() const {
        requireOpen();
        return static_cast<int>(columns_.size());
    }
    int fieldIndex(const QString& name) const; // 3265 when unknown
    const Column& column(int index) const;
    platform::Value value(int index) {
        // The current row of a result as read, the common case, checks only what it must.
        if (open_ && editMode_ == 0 && index >= 0 && index < static_cast<int>(columns_.size()) &&
            position_ >= base_ && position_ < fetchedEnd() && !isDeleted(position_))
            return rowAt(position_)[static_cast<std::size_t>(index)];
        return valueInGeneral(index);
    }
    platform::Value originalValue(int index);
    void setValue(int index, const platform::Value& value);

    void addNew();
    void update();
    void cancelUpdate();
    void deleteCurrent();
    long editMode() const { return editMode_; }

    long cursorType() const { return cursorType_; }
    long lockType() const { return lockType_; }
    const QString& source() const { return source_; }

private:
    // The row at index read (if the result has it); the one at hand is not looked for further.
    bool ensureRow(long index) { return index >= 0 && (index < fetchedEnd() || fetchUpTo(index)); }
    bool fetchUpTo(long index);
    [[noreturn]] static void raiseClosed();
    long fetchedEnd() const { return base_ + static_cast<long>(rows_.size()); }
    Row& rowAt(long index) { return rows_[static_cast<std::size_t>(index - base_)]; }
    bool isDeleted(long index) const { return deleted_[static_cast<std::size_t>(index - base_)]; }
    void dropRowsBehind();
    // Reading straight through a forward-only result, on its only row: the next row.
    void readNextInPlace();
    bool eofPastKeptRows();
    void moveNextInGeneral();
    platform::Value valueInGeneral(int index); // a pending edit, a row being added, or an error
    void dropEveryRow();                       // the storage of the last row kept becomes the spare
    void requireKept(long index) const;
    bool hasCurrent();
    void requireCurrent();
    void requireUpdatable();
    void flushPendingEdit();
    void skipDeletedForward();
    void skipDeletedBackward();
    QString whereForRow(const Row& row, std::vector<platform::Value>& parameters) const;
    void loadKey();
    bool keySinglesOutRow() const;
    void changeCurrentRow(const QString& sql, const std::vector<platform::Value>& parameters,
                          const QString& notFound);

    std::shared_ptr<ConnectionState> connection_;
    std::unique_ptr<Cursor> cursor_;
    std::vector<Column> columns_;
    // The rows read and kept: rows_[0] is row base_ of the result. A forward-only, read-only
    // recordset keeps only its current row (ADO cannot move back on it either), so reading a large
    // result takes no more memory than reading a small one; the others keep every row read.
    std::vector<Row> rows_;
    std::vector<bool> deleted_;
    long base_ = 0;
    bool forwardOnlyRead_ = false;
    Row spare_; // a dropped row whose storage the next fetch reuses
    bool exhausted_ = false;
    bool open_ = false;
    long position_ = 0; // -1 before the first row; rows_.size() (when exhausted) after the last
    long cursorType_ = adOpenForwardOnly;
    long lockType_ = adLockReadOnly;
    QString source_;
    QString table_;
    std::optional<std::vector<QString>> key_;

    long editMode_ = 0; // 0 none, 1 editing the current row, 2 adding
    std::vector<std::optional<platform::Value>> pending_;
    long positionBeforeAdd_ = 0;
};

} // namespace ado::detail
