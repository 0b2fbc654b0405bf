#pragma once

#include "ado/constants.h"
#include "ado/fields.h"
#include "ado/recordset_core.h"

#include "platform/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace ado {

class Connection;

// An ADO recordset. Rows are fetched from the provider as they are asked for, so opening a whole
// table to add one row reads only its first rows.
//
// Lock type adLockOptimistic (3), adLockPessimistic (2) or adLockBatchOptimistic (4) on a
// single-table statement makes it updatable: AddNew + field writes + Update inserts; field writes
// + Update on the current row update that row, found by its primary key and its values as read
// (a row changed or deleted meanwhile raises -2147217864); Delete deletes the current row;
// CancelUpdate drops the pending edit.
//
// Closing is safe on every path (closeQuietly never throws; the destructor drops a pending edit).
class Recordset {
public:
    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;

    // Source is a statement, or a table name with options adCmdTable (2). Raises 3705 when open,
    // 3709 when the connection is closed, and the provider's failure otherwise.
    void Open(const QString& source, Connection& activeConnection, long cursorType = adOpenForwardOnly,
              long lockType = adLockReadOnly, long options = adCmdUnspecified);
    // Raises 3704 when closed, 3219 while an edit is pending (CancelUpdate or Update first).
    void Close();
    // Drops a pending edit and closes if open; never throws.
    void closeQuietly() noexcept;
    long State() const;

    bool BOF() const;
    // ADO's EOF; the C library already takes the name EOF for a macro.
    bool EOF_() const { return core_->eof(); }
    void MoveFirst();
    void MoveNext() { core_->moveNext(); }
    void MovePrevious();
    void MoveLast();
    // -1 for a forward-only cursor on a server-side connection; otherwise the number of rows
    // (counted without loading them when the provider can).
    long RecordCount();
    // The remaining rows from the current one, as rows[column][row] like ADO's GetRows (rows < 0:
    // all of them). Leaves the recordset at EOF when all were read.
    std::vector<std::vector<platform::Value>> GetRows(long rows = -1);

    // The field handles and the moves of a forward read are inline: reading large results calls
    // out only for what the recordset must do.
    ado::Fields Fields() const {
        core_->requireOpen();
        return ado::Fields(core_.get());
    }
    ado::Field Fields(long index) const { return Fields().Item(index); }
    ado::Field Fields(const QString& name) const { return Fields().Item(name); }

    void AddNew();
    void Update();
    void CancelUpdate();
    void Delete();
    // adEditNone 0, adEditInProgress 1, adEditAdd 2 (ADO's EditModeEnum).
    long EditMode() const;

    long CursorType() const;
    long LockType() const;
    QString Source() const;

private:
    friend class Connection;
    std::unique_ptr<detail::RecordsetCore> core_;
};

} // namespace ado
