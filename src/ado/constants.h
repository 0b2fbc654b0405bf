#pragma once

// ADO's enumerated values, under their ADO names, as the program passes and tests them.
namespace ado {

// ObjectStateEnum
inline constexpr long adStateClosed = 0;
inline constexpr long adStateOpen = 1;

// CursorLocationEnum
inline constexpr long adUseServer = 2;
inline constexpr long adUseClient = 3;

// CursorTypeEnum
inline constexpr long adOpenUnspecified = -1;
inline constexpr long adOpenForwardOnly = 0;
inline constexpr long adOpenKeyset = 1;
inline constexpr long adOpenDynamic = 2;
inline constexpr long adOpenStatic = 3;

// LockTypeEnum
inline constexpr long adLockUnspecified = -1;
inline constexpr long adLockReadOnly = 1;
inline constexpr long adLockPessimistic = 2;
inline constexpr long adLockOptimistic = 3;
inline constexpr long adLockBatchOptimistic = 4;

// CommandTypeEnum (the Options of Recordset::Open and Connection::Execute)
inline constexpr long adCmdUnspecified = -1;
inline constexpr long adCmdText = 1;
inline constexpr long adCmdTable = 2;
inline constexpr long adCmdTableDirect = 512;

// IsolationLevelEnum
inline constexpr long adXactUnspecified = -1;
inline constexpr long adXactReadUncommitted = 256;
inline constexpr long adXactReadCommitted = 4096;
inline constexpr long adXactRepeatableRead = 65536;
inline constexpr long adXactSerializable = 1048576;

// SchemaEnum (the two schemas the program asks for)
inline constexpr long adSchemaColumns = 4;
inline constexpr long adSchemaTables = 20;

// DataTypeEnum
inline constexpr int adEmpty = 0;
inline constexpr int adSmallInt = 2;
inline constexpr int adInteger = 3;
inline constexpr int adSingle = 4;
inline constexpr int adDouble = 5;
inline constexpr int adCurrency = 6;
inline constexpr int adDate = 7;
inline constexpr int adBSTR = 8;
inline constexpr int adBoolean = 11;
inline constexpr int adVariant = 12;
inline constexpr int adDecimal = 14;
inline constexpr int adTinyInt = 16;
inline constexpr int adUnsignedTinyInt = 17;
inline constexpr int adUnsignedSmallInt = 18;
inline constexpr int adUnsignedInt = 19;
inline constexpr int adBigInt = 20;
inline constexpr int adUnsignedBigInt = 21;
inline constexpr int adGUID = 72;
inline constexpr int adBinary = 128;
inline constexpr int adChar = 129;
inline constexpr int adWChar = 130;
inline constexpr int adNumeric = 131;
inline constexpr int adDBDate = 133;
inline constexpr int adDBTime = 134;
inline constexpr int adDBTimeStamp = 135;
inline constexpr int adVarChar = 200;
inline constexpr int adLongVarChar = 201;
inline constexpr int adVarWChar = 202;
inline constexpr int adLongVarWChar = 203;
inline constexpr int adVarBinary = 204;
inline constexpr int adLongVarBinary = 205;

// Run-time error numbers that ADO raises itself, and the provider failures as ADO reports them.
namespace errors {
inline constexpr long NoCurrentRecord = 3021;           // BOF or EOF is true, or the record was deleted
inline constexpr long NotAllowedInContext = 3219;       // operation not allowed in this context
inline constexpr long NotUpdatable = 3251;              // the recordset does not support updating
inline constexpr long ItemNotFound = 3265;              // item not found in the collection
inline constexpr long WrongType = 3421;                 // value of the wrong type for the operation
inline constexpr long ObjectClosed = 3704;              // operation not allowed when the object is closed
inline constexpr long ObjectOpen = 3705;                // operation not allowed when the object is open
inline constexpr long ConnectionUnusable = 3709;        // the connection cannot be used (closed or invalid)
inline constexpr long ProviderFailure = -2147467259;    // 0x80004005 unspecified failure
inline constexpr long CommandFailed = -2147217900;      // 0x80040E14 error in the command text
inline constexpr long IntegrityViolation = -2147217873; // 0x80040E2F
inline constexpr long ObjectNotFound = -2147217865;     // 0x80040E37 table or view not found
inline constexpr long CantFetchBackward = -2147217884;  // 0x80040E24 the rowset reads forward only
inline constexpr long RowChanged = -2147217864;         // 0x80040E38 row changed or deleted since read
inline constexpr long DataOverflow = -2147217833;       // 0x80040E57 text longer than the column
inline constexpr long CantConvertValue = -2147217913;   // 0x80040E07 a value the column's type refuses
inline constexpr long Timeout = -2147217871;            // 0x80040E31 timeout expired
} // namespace errors

} // namespace ado
