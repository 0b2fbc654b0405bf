/*
 * Implements the public Recordset as a thin front over a heap-held RecordsetCore, to which nearly
 * every method forwards. Open does its own work: it turns a table name into a SELECT statement,
 * runs it on the connection's session, and hands the resulting cursor, the options and the table
 * that edits write to over to the core. The core is never null: moves give the moved-from
 * recordset a fresh, closed core, so its later calls and its destructor still work.
 */
#include "ado/recordset.h"

#include "ado/connection.h"
#include "recordset_core.h"
#include "source_table.h"

namespace ado {

Recordset::Recordset() : core_(std::make_unique<detail::RecordsetCore>()) {}

Recordset::~Recordset() {
    closeQuietly();
}

// A new empty core replaces the one taken, so the moved-from object stays closed but usable.
Recordset::Recordset(Recordset&& other) noexcept : core_(std::move(other.core_)) {
    other.core_ = std::make_unique<detail::RecordsetCore>();
}

Recordset& Recordset::operator=(Recordset&& other) noexcept {
    if (this != &other) {
        // This side's old core is destroyed by the assignment, so it is closed first and any
        // pending edit on it is dropped.
        closeQuietly();
        core_ = std::move(other.core_);
        other.core_ = std::make_unique<detail::RecordsetCore>();
    }
    return *this;
}

void Recordset::Open(const QString& source, Connection& activeConnection, long cursorType, long lockType,
                     long options) {
    if (core_->isOpen())
        detail::raiseAdo(errors::ObjectOpen);
    auto state = activeConnection.state_;
    detail::Session& session = state->requireSession();
    // adCmdTableDirect is handled exactly like adCmdTable: the source is read as a table name.
    const bool isTable = options == adCmdTable || options == adCmdTableDirect;
    const QString statement = isTable ? QStringLiteral("SELECT * FROM ") + source : source;
    detail::ExecuteResult result = state->call([&] { return session.execute(statement); });
    if (!result.cursor)
        return; // a statement that returns no rows leaves the recordset closed, as ADO does
    // Only the updatable lock types look for a table. A table source is used as given, trimmed; a
    // statement is handed to sourceTable. An empty table makes later edits raise NotUpdatable in
    // the core.
    const bool updatable =
        lockType == adLockOptimistic || lockType == adLockPessimistic || lockType == adLockBatchOptimistic;
    const QString table =
        updatable ? (isTable ? source.trimmed() : detail::sourceTable(statement)) : QString();
    core_->openOn(std::move(state), std::move(result.cursor), source, cursorType, lockType, table);
}

void Recordset::Close() {
    core_->close();
}

void Recordset::closeQuietly() noexcept {
    if (core_)
        core_->reset();
}

long Recordset::State() const {
    return core_->isOpen() ? adStateOpen : adStateClosed;
}

bool Recordset::BOF() const {
    return core_->bof();
}
void Recordset::MoveFirst() {
    core_->moveFirst();
}
void Recordset::MovePrevious() {
    core_->movePrevious();
}
void Recordset::MoveLast() {
    core_->moveLast();
}
long Recordset::RecordCount() {
    return core_->recordCount();
}
std::vector<std::vector<platform::Value>> Recordset::GetRows(long rows) {
    return core_->getRows(rows);
}

void Recordset::AddNew() {
    core_->addNew();
}
void Recordset::Update() {
    core_->update();
}
void Recordset::CancelUpdate() {
    core_->cancelUpdate();
}
void Recordset::Delete() {
    core_->deleteCurrent();
}
long Recordset::EditMode() const {
    // Checked here because the core's editMode() is a plain getter that would answer 0 on a closed
    // recordset.
    core_->requireOpen();
    return core_->editMode();
}

long Recordset::CursorType() const {
    return core_->cursorType();
}
long Recordset::LockType() const {
    return core_->lockType();
}
QString Recordset::Source() const {
    return core_->source();
}

} // namespace ado
