/*
 * Keeps a recordset's position over rows read lazily from a provider cursor, and writes edits back
 * as parameterised SQL. Kept rows live in rows_, with rows_[0] being result row base_; ensureRow
 * and fetchUpTo extend it on demand, while in forward-only read mode dropRowsBehind and
 * readNextInPlace discard passed rows and keep their storage in spare_ for the next fetch. Field
 * writes collect in pending_ under editMode_; update turns them into an INSERT or UPDATE and
 * deleteCurrent into a DELETE. Both of those locate the row with whereForRow, and changeCurrentRow
 * requires that exactly one row was changed.
 */
#include "recordset_core.h"

#include "field_value.h"
#include "source_table.h"

#include <algorithm>

namespace ado::detail {

namespace {
const QString recordsetSource = QStringLiteral("ADODB.Recordset");

// Wraps an identifier in double quotes and doubles any quote inside it, so a"b becomes "a""b".
QString quoted(const QString& name) {
    QString inner = name;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// The name to write a column back under: its name in the table when the provider knows it.
QString writeName(const Column& column) {
    return column.baseColumn.isEmpty() ? column.name : column.baseColumn;
}
} // namespace

void RecordsetCore::openOn(std::shared_ptr<ConnectionState> connection, std::unique_ptr<Cursor> cursor,
                           QString source, long cursorType, long lockType, const QString& table) {
    // Clears any previous result first, so a reopened core never mixes rows or edits from the last
    // open.
    reset();
    connection_ = std::move(connection);
    cursor_ = std::move(cursor);
    columns_ = cursor_->columns();
    source_ = std::move(source);
    cursorType_ = cursorType;
    lockType_ = lockType;
    table_ = table;
    // Only this combination drops rows once they are passed; every other recordset keeps each row
    // it has read.
    forwardOnlyRead_ =
        cursorType == adOpenForwardOnly && (lockType == adLockReadOnly || lockType == adLockUnspecified);
    open_ = true;
    position_ = 0;
    // Read the first row now: ADO positions on it at open, and the provider reports a failing
    // statement here rather than at the first move.
    connection_->read([&] { ensureRow(0); });
}

void RecordsetCore::close() {
    requireOpen();
    // A pending edit blocks Close; Update or CancelUpdate must run first.
    if (editMode_ != 0)
        raiseAdo(errors::NotAllowedInContext, recordsetSource);
    reset();
}

// Returns the core to its closed state and never throws, which the Recordset destructor depends
// on. Source, cursor type and lock type keep the values from the last open.
void RecordsetCore::reset() noexcept {
    cursor_.reset();
    connection_.reset();
    columns_.clear();
    rows_.clear();
    deleted_.clear();
    base_ = 0;
    forwardOnlyRead_ = false;
    spare_.clear();
    exhausted_ = false;
    open_ = false;
    position_ = 0;
    table_.clear();
    key_.reset();
    editMode_ = 0;
    pending_.clear();
}

void RecordsetCore::raiseClosed() {
    raiseAdo(errors::ObjectClosed, recordsetSource);
}

// Fetches until the kept rows reach index or the cursor runs out, then tells whether index is now
// kept. Example: base_ 0 with 2 rows kept and index 4 fetches rows 2, 3 and 4, stopping early if
// the cursor ends.
bool RecordsetCore::fetchUpTo(long index) {
    while (fetchedEnd() <= index && !exhausted_) {
        Row row;
        // The fetch writes into the storage of a row dropped earlier rather than into a newly
        // allocated one.
        row.swap(spare_);
        bool fetched = false;
        try {
            fetched = cursor_->fetch(row);
        } catch (const ProviderFailure& failure) {
            // Provider failures are handed to the connection state, which reports them for this
            // connection.
            connection_->raise(failure);
        }
        if (fetched) {
            rows_.push_back(std::move(row));
            deleted_.push_back(false);
        } else {
            exhausted_ = true;
        }
    }
    return fetchedEnd() > index;
}

// Erases every kept row before position_ and advances base_ to match. Example: base_ 0, 5 rows
// kept and position_ 3 drop rows 0 to 2, leaving base_ 3 with rows_[0] being row 3 and row 2's
// storage kept in spare_.
void RecordsetCore::dropRowsBehind() {
    if (!forwardOnlyRead_ || position_ <= base_)
        return;
    // position_ can lie one past the kept rows, at EOF, so the count is capped at rows_.size().
    const auto behind = std::min(static_cast<std::size_t>(position_ - base_), rows_.size());
    if (behind == 0)
        return;
    if (behind == rows_.size()) { // reading straight through: every row kept has been passed
        dropEveryRow();
    } else {
        spare_ = std::move(rows_[behind - 1]);
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(behind));
        deleted_.erase(deleted_.begin(), deleted_.begin() + static_cast<std::ptrdiff_t>(behind));
    }
    base_ += static_cast<long>(behind);
}

// Rows below base_ were dropped by forward-only reading and cannot be returned to; a negative
// index passes unchecked.
void RecordsetCore::requireKept(long index) const {
    if (index >= 0 && index < base_)
        raiseAdo(errors::CantFetchBackward, recordsetSource);
}

// May fetch from the provider to find out whether the current row exists.
bool RecordsetCore::hasCurrent() {
    return position_ >= 0 && ensureRow(position_);
}

void RecordsetCore::requireCurrent() {
    requireOpen();
    // A row deleted through this recordset counts as no current record.
    if (!connection_->read([&] { return hasCurrent(); }) || isDeleted(position_))
        raiseAdo(errors::NoCurrentRecord, recordsetSource);
}

// Adding a row is never BOF, position -1 always is, and after dropped rows it cannot be. Otherwise
// BOF holds only when no undeleted row exists: if rows 0 and 1 are deleted and no row 2 exists,
// first ends at 2 and the result is true.
bool RecordsetCore::bof() {
    requireOpen();
    if (editMode_ == 2)
        return false;
    if (position_ < 0)
        return true;
    if (base_ > 0)
        return false; // rows were read and passed
    // An empty result is at both ends.
    long first = 0;
    while (connection_->read([&] { return ensureRow(first); }) && isDeleted(first))
        ++first;
    return !ensureRow(first);
}

// Reached only when position_ is not on a kept row. At -1, EOF needs BOF as well and no row 0;
// elsewhere it asks whether the row at position_ can still be read.
bool RecordsetCore::eofPastKeptRows() {
    requireOpen();
    if (editMode_ == 2)
        return false;
    if (position_ < 0)
        return bof() && !connection_->read([&] { return ensureRow(0); });
    return !connection_->read([&] { return ensureRow(position_); });
}

// Stops on the first row that is not deleted, or where the result ends.
void RecordsetCore::skipDeletedForward() {
    while (ensureRow(position_) && isDeleted(position_))
        ++position_;
}

// Stops at base_ - 1 when every kept row behind is deleted, which leaves position -1 (BOF) when
// base_ is 0.
void RecordsetCore::skipDeletedBackward() {
    while (position_ >= base_ && isDeleted(position_))
        --position_;
}

// Moves save a pending edit through update first; if that update throws, the move does not happen.
void RecordsetCore::flushPendingEdit() {
    if (editMode_ != 0)
        update();
}

void RecordsetCore::moveFirst() {
    requireOpen();
    flushPendingEdit();
    // Raises once forward-only reading has dropped row 0.
    requireKept(0);
    position_ = 0;
    connection_->read([&] { skipDeletedForward(); });
}

// Raises when already past the last row, and from BOF when the result is empty. The current row
// may be a deleted one, because hasCurrent does not check deletion.
void RecordsetCore::moveNextInGeneral() {
    requireOpen();
    flushPendingEdit();
    if (!hasCurrent() && position_ >= 0)
        raiseAdo(errors::NoCurrentRecord, recordsetSource);
    if (position_ < 0 && !ensureRow(0))
        raiseAdo(errors::NoCurrentRecord, recordsetSource);
    ++position_;
    dropRowsBehind(); // before reading the next row, which then reuses the storage of the one passed
    connection_->read([&] { skipDeletedForward(); });
}

// The inline moveNext calls this only when the single kept row is the current one. Example: base_
// 7 at position 7 moves to 8, sets base_ to 8, and reads row 8 into rows_[0]; with no row left,
// rows_ empties and fetchedEnd() equals position_, which is EOF.
void RecordsetCore::readNextInPlace() {
    // Nobody can come back to the row passed: the next one is read into its storage.
    ++position_;
    base_ = position_;
    bool fetched = false;
    try {
        fetched = cursor_->fetch(rows_.front());
    } catch (const ProviderFailure& failure) {
        // A failed fetch may leave the row half filled, so every row is dropped before the error
        // goes on.
        dropEveryRow();
        connection_->raise(failure);
    } catch (...) {
        dropEveryRow();
        throw;
    }
    if (!fetched) {
        exhausted_ = true;
        dropEveryRow();
    }
}

// Requires at least one kept row, since back() is taken; both callers ensure one.
void RecordsetCore::dropEveryRow() {
    spare_ = std::move(rows_.back());
    rows_.clear();
    deleted_.clear();
}

// From EOF the target is the last kept row. Example: 3 rows read and exhausted at position 3 gives
// position 2. Deleted rows are skipped backward, which can land on BOF.
void RecordsetCore::movePrevious() {
    requireOpen();
    flushPendingEdit();
    if (position_ < 0)
        raiseAdo(errors::NoCurrentRecord, recordsetSource);
    long target = position_;
    if (!hasCurrent()) {
        if (fetchedEnd() == 0)
            raiseAdo(errors::NoCurrentRecord, recordsetSource);
        // Moving back from past the end lands on the last row read.
        target = fetchedEnd();
    }
    requireKept(target - 1);
    position_ = target - 1;
    skipDeletedBackward();
}

void RecordsetCore::moveLast() {
    requireOpen();
    flushPendingEdit();
    // Reads to the end of the result. In forward-only mode each new row becomes current and the
    // one behind is dropped, so only one row is kept at any time.
    connection_->read([&] {
        while (ensureRow(fetchedEnd())) {
            if (forwardOnlyRead_) {
                position_ = fetchedEnd() - 1;
                dropRowsBehind();
            }
        }
    });
    // In forward-only mode this raises at EOF once every row has been dropped, since the last row
    // is then behind base_.
    requireKept(fetchedEnd() - 1);
    position_ = fetchedEnd() - 1;
    skipDeletedBackward();
    if (position_ < 0)
        position_ = 0; // empty: BOF and EOF both hold
}

// Forward-only server-side cursors answer -1. Otherwise kept rows marked deleted are subtracted
// from the provider's count, taken to be at least the rows kept, or from a full read when the
// provider cannot count. Example: a count of 10 with 2 deleted rows gives 8.
long RecordsetCore::recordCount() {
    requireOpen();
    if (cursorType_ == adOpenForwardOnly && connection_->cursorLocation != adUseClient)
        return -1;
    long deletedCount = 0;
    for (bool gone : deleted_)
        deletedCount += gone ? 1 : 0;
    if (!exhausted_) {
        if (auto counted = connection_->read([&] { return cursor_->count(); }))
            return std::max(*counted, fetchedEnd()) - deletedCount;
        connection_->read([&] {
            while (ensureRow(fetchedEnd())) {
            }
        });
    }
    return fetchedEnd() - deletedCount;
}

std::vector<std::vector<platform::Value>> RecordsetCore::getRows(long count) {
    requireOpen();
    flushPendingEdit();
    if (!hasCurrent())
        raiseAdo(errors::NoCurrentRecord, recordsetSource);
    std::vector<std::vector<platform::Value>> result(columns_.size());
    if (count > 0) {
        // Reserves at most 4096 entries per column, so a large requested count does not allocate
        // ahead of the rows that really exist.
        const auto expected = static_cast<std::size_t>(std::min(count, 4096L));
        for (auto& values : result)
            values.reserve(expected);
    }
    long taken = 0;
    while ((count < 0 || taken < count) && connection_->read([&] { return hasCurrent(); })) {
        // A forward-only result forgets the row once it is passed: its values move out.
        Row& row = rowAt(position_);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            // The row is dropped right after the move in this mode, so its values can be moved out
            // rather than copied.
            if (forwardOnlyRead_)
                result[c].push_back(std::move(row[c]));
            else
                result[c].push_back(row[c]);
        }
        ++taken;
        ++position_;
        // Each row taken advances the position exactly as MoveNext does, including skipping
        // deleted rows.
        dropRowsBehind();
        connection_->read([&] { skipDeletedForward(); });
    }
    return result;
}

// Names match case-insensitively, and among duplicate names the first column wins.
int RecordsetCore::fieldIndex(const QString& name) const {
    requireOpen();
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    raiseAdo(errors::ItemNotFound, QStringLiteral("ADODB.Fields"));
}

const Column& RecordsetCore::column(int index) const {
    requireOpen();
    if (index < 0 || index >= static_cast<int>(columns_.size()))
        raiseAdo(errors::ItemNotFound, QStringLiteral("ADODB.Fields"));
    return columns_[static_cast<std::size_t>(index)];
}

platform::Value RecordsetCore::valueInGeneral(int index) {
    // Called only to validate the index; it raises ItemNotFound when the index is out of range.
    column(index);
    const auto i = static_cast<std::size_t>(index);
    // A written value wins; while adding, fields not yet written read as null.
    if (editMode_ != 0 && pending_[i])
        return *pending_[i];
    if (editMode_ == 2)
        return platform::Value::null();
    requireCurrent();
    return rowAt(position_)[i];
}

// Ignores the pending edit and returns the value as it was read.
platform::Value RecordsetCore::originalValue(int index) {
    column(index);
    if (editMode_ == 2)
        return platform::Value::null();
    requireCurrent();
    return rowAt(position_)[static_cast<std::size_t>(index)];
}

void RecordsetCore::requireUpdatable() {
    requireOpen();
    // An updatable lock alone is not enough: without a table known, edits cannot be written
    // anywhere.
    if (lockType_ == adLockReadOnly || lockType_ == adLockUnspecified || table_.isEmpty())
        raiseAdo(errors::NotUpdatable, recordsetSource);
    if (!connection_->session)
        raiseAdo(errors::ConnectionUnusable, recordsetSource);
}

void RecordsetCore::setValue(int index, const platform::Value& value) {
    const Column& target = column(index);
    requireUpdatable();
    // The first write on the current row starts an edit with every slot empty; writes during
    // AddNew stay in mode 2.
    if (editMode_ == 0) {
        requireCurrent();
        pending_.assign(columns_.size(), std::nullopt);
        editMode_ = 1;
    }
    pending_[static_cast<std::size_t>(index)] = valueForType(value, target.type);
}

void RecordsetCore::addNew() {
    requireUpdatable();
    // Any pending edit is saved first, and the position is remembered so CancelUpdate can return
    // to it.
    flushPendingEdit();
    positionBeforeAdd_ = position_;
    pending_.assign(columns_.size(), std::nullopt);
    editMode_ = 2;
}

void RecordsetCore::cancelUpdate() {
    requireOpen();
    if (editMode_ == 2)
        position_ = positionBeforeAdd_;
    editMode_ = 0;
    pending_.clear();
}

// Asked only once per open; an empty key is cached as well, and reset clears it.
void RecordsetCore::loadKey() {
    if (!key_)
        key_ = connection_->call([&] { return connection_->session->primaryKey(table_); });
}

QString RecordsetCore::whereForRow(const Row& row, std::vector<platform::Value>& parameters) const {
    // The row is found by its key and by every value read that compares exactly: a row changed by
    // someone else since it was read is not found, which is the optimistic concurrency check.
    QStringList conditions;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const Column& col = columns_[c];
        bool isKey = false;
        // key_ must already be loaded; update and deleteCurrent both call loadKey before this.
        for (const QString& k : *key_)
            isKey = isKey || k.compare(writeName(col), Qt::CaseInsensitive) == 0;
        // A non-key column is used only when its type compares exactly and it belongs to the
        // edited table. For example, with table_ "dbo.Orders", a column whose baseTable is
        // "Orders" counts as from that table.
        if (!isKey && (!comparesExactly(col.type) ||
                       (!col.baseTable.isEmpty() && col.baseTable.compare(table_, Qt::CaseInsensitive) != 0 &&
                        !table_.endsWith(u'.' + col.baseTable, Qt::CaseInsensitive))))
            continue;
        // "= ?" never matches NULL in SQL, so a null is tested with IS NULL.
        if (row[c].isNull()) {
            conditions << quoted(writeName(col)) + QStringLiteral(" IS NULL");
        } else {
            conditions << quoted(writeName(col)) + QStringLiteral(" = ?");
            // The parameters follow any already in the vector, matching the placeholders of SET
            // followed by WHERE.
            parameters.push_back(row[c]);
        }
    }
    if (conditions.isEmpty())
        raiseAdo(errors::NotUpdatable, recordsetSource); // nothing would single the row out
    return conditions.join(QStringLiteral(" AND "));
}

void RecordsetCore::update() {
    requireOpen();
    // No pending edit makes Update a no-op on an open recordset.
    if (editMode_ == 0)
        return;
    requireUpdatable();
    loadKey();
    Session& session = *connection_->session;
    if (editMode_ == 2) {
        QStringList names;
        QStringList marks;
        std::vector<platform::Value> parameters;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (!pending_[c])
                continue;
            names << quoted(writeName(columns_[c]));
            // NULL is written as such: a null parameter has no type some drivers can place.
            if (pending_[c]->isNull()) {
                marks << QStringLiteral("NULL");
            } else {
                marks << QStringLiteral("?");
                parameters.push_back(*pending_[c]);
            }
        }
        // The table name goes into the statement as given, unquoted; with no field written,
        // DEFAULT VALUES is used.
        const QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_)
                                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                  .arg(table_, names.join(QStringLiteral(", ")),
                                                       marks.join(QStringLiteral(", ")));
        connection_->call([&] { return session.executeWithParameters(sql, parameters); });
        // Columns that were not written are kept locally as null, whatever the database filled in
        // for them.
        Row row(columns_.size(), platform::Value::null());
        for (std::size_t c = 0; c < columns_.size(); ++c)
            if (pending_[c])
                row[c] = *pending_[c];
        // The added row goes after the rows read so far and becomes the current row.
        rows_.push_back(std::move(row));
        deleted_.push_back(false);
        position_ = fetchedEnd() - 1;
    } else {
        Row& current = rowAt(position_);
        QStringList assignments;
        std::vector<platform::Value> parameters;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (!pending_[c])
                continue;
            if (pending_[c]->isNull()) {
                assignments << quoted(writeName(columns_[c])) + QStringLiteral(" = NULL");
            } else {
                assignments << quoted(writeName(columns_[c])) + QStringLiteral(" = ?");
                parameters.push_back(*pending_[c]);
            }
        }
        if (!assignments.isEmpty()) {
            const QString where = whereForRow(current, parameters);
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                    .arg(table_, assignments.join(QStringLiteral(", ")), where);
            changeCurrentRow(sql, parameters,
                             QStringLiteral("Row cannot be located for updating. Some values may have been "
                                            "changed since it was last read."));
            // The kept row takes the new values only after the statement has succeeded, so a later
            // whereForRow matches what the database now holds.
            for (std::size_t c = 0; c < columns_.size(); ++c)
                if (pending_[c])
                    current[c] = *pending_[c];
        }
    }
    // This point is reached only after success; if the statement throws, the edit stays pending so
    // it can be retried or cancelled.
    editMode_ = 0;
    pending_.clear();
}

void RecordsetCore::deleteCurrent() {
    requireUpdatable();
    if (editMode_ == 2)
        raiseAdo(errors::NotAllowedInContext, recordsetSource);
    requireCurrent();
    loadKey();
    // A pending edit on the row is dropped rather than written before the row is deleted.
    editMode_ = 0;
    pending_.clear();
    std::vector<platform::Value> parameters;
    const QString where = whereForRow(rowAt(position_), parameters);
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where);
    changeCurrentRow(sql, parameters,
                     QStringLiteral("Row cannot be located for deleting. Some values may have been changed "
                                    "since it was last read."));
    // The row is flagged rather than erased, so the indices of the other rows stay valid; the
    // position stays on it until the next move.
    deleted_[static_cast<std::size_t>(position_ - base_)] = true;
}

// True only when the table has a key and every key column is among those read, so the WHERE clause
// carries the whole key.
bool RecordsetCore::keySinglesOutRow() const {
    if (!key_ || key_->empty())
        return false;
    for (const QString& k : *key_) {
        bool read = false;
        for (const Column& col : columns_)
            read = read || k.compare(writeName(col), Qt::CaseInsensitive) == 0;
        if (!read)
            return false;
    }
    return true;
}

void RecordsetCore::changeCurrentRow(const QString& sql, const std::vector<platform::Value>& parameters,
                                     const QString& notFound) {
    // Without the whole key among its conditions the statement may find the same values in more
    // than one row (a table without a key holding a row twice). It then runs in a transaction of
    // its own, undone unless it changed exactly one row, so that a change of the current row never
    // reaches another. Inside the caller's transaction it is the caller who rolls back.
    Session& session = *connection_->session;
    // The guard transaction is opened only when the WHERE clause may match several rows and no
    // transaction of the caller is open.
    const bool guarded = !keySinglesOutRow() && !session.inTransaction();
    if (guarded)
        connection_->call([&] { session.beginTransaction(); });
    long changed = 0;
    try {
        changed = connection_->call([&] { return session.executeWithParameters(sql, parameters); });
        if (guarded)
            connection_->call([&] { changed == 1 ? session.commit() : session.rollback(); });
    } catch (...) {
        // A rollback is attempted only while the guard transaction is still open; a failure there
        // is ignored so the original error is rethrown.
        if (guarded && session.inTransaction()) {
            try {
                session.rollback();
            } catch (const ProviderFailure&) {
            }
        }
        throw;
    }
    if (changed == 1)
        return;
    // Any count other than 1 raises: above 1 gives the too-many-rows failure, while 0 or a
    // negative count reports the row as not found.
    const bool tooMany = changed > 1;
    const long number = tooMany ? errors::ProviderFailure : errors::RowChanged;
    connection_->raise(ProviderFailure(
        number,
        {Error{number, 0, QString(),
               tooMany ? QStringLiteral("Key column information is insufficient or incorrect. Too many "
                                        "rows were affected by update.")
                       : notFound,
               session.providerName()}}));
}

} // namespace ado::detail
