#pragma once
// Numbers the library uses for item properties, handler properties, extraction modes and
// extraction outcomes.
#include "Types.h"

namespace vaz {

// Item and archive properties (IInArchive::GetProperty, IArchiveUpdateCallback::GetProperty).
inline constexpr PROPID kpidNoProperty = 0;
inline constexpr PROPID kpidPath = 3;
inline constexpr PROPID kpidName = 4;
inline constexpr PROPID kpidExtension = 5;
inline constexpr PROPID kpidIsDir = 6;
inline constexpr PROPID kpidSize = 7;
inline constexpr PROPID kpidPackSize = 8;
inline constexpr PROPID kpidAttrib = 9;
inline constexpr PROPID kpidCTime = 10;
inline constexpr PROPID kpidATime = 11;
inline constexpr PROPID kpidMTime = 12;
inline constexpr PROPID kpidSolid = 13;
inline constexpr PROPID kpidEncrypted = 15;
inline constexpr PROPID kpidCRC = 19;
inline constexpr PROPID kpidIsAnti = 21;
inline constexpr PROPID kpidMethod = 22;
inline constexpr PROPID kpidHostOS = 23;
inline constexpr PROPID kpidFileSystem = 24;
inline constexpr PROPID kpidUser = 25;
inline constexpr PROPID kpidGroup = 26;
inline constexpr PROPID kpidBlock = 27;
inline constexpr PROPID kpidComment = 28;
inline constexpr PROPID kpidTimeType = 40;
inline constexpr PROPID kpidPosixAttrib = 53;
inline constexpr PROPID kpidSymLink = 54;
inline constexpr PROPID kpidOffset = 36;
inline constexpr PROPID kpidPhySize = 44;
inline constexpr PROPID kpidError = 55;
inline constexpr PROPID kpidErrorFlags = 71;
inline constexpr PROPID kpidHardLink = 90;
inline constexpr PROPID kpidUserId = 99;
inline constexpr PROPID kpidGroupId = 100;
inline constexpr PROPID kpidWarningFlags = 72;
inline constexpr PROPID kpidWarning = 73;
inline constexpr PROPID kpidPhySizeCantBeDetected = 85;

// Format handler properties (GetHandlerProperty2). The class id and the signature come back
// as BSTRs holding raw bytes, not text.
namespace NHandlerPropID {
inline constexpr PROPID kName = 0;
inline constexpr PROPID kClassID = 1;
inline constexpr PROPID kExtension = 2;
inline constexpr PROPID kAddExtension = 3;  // per extension: the item's extension, or "*"
inline constexpr PROPID kUpdate = 4;
inline constexpr PROPID kSignature = 6;
inline constexpr PROPID kMultiSignature = 7;
inline constexpr PROPID kSignatureOffset = 8;
inline constexpr PROPID kFlags = 11;
}  // namespace NHandlerPropID

// Module properties (GetModuleProp).
namespace NModulePropID {
// VT_UI4 0: interfaces without a virtual destructor. Anything else is a layout we cannot call.
inline constexpr PROPID kInterfaceType = 0;
// VT_UI4 (major << 16) | minor.
inline constexpr PROPID kVersion = 1;
}  // namespace NModulePropID

// askExtractMode of IArchiveExtractCallback::GetStream and PrepareOperation.
namespace NAskMode {
inline constexpr Int32 kExtract = 0;
inline constexpr Int32 kTest = 1;
inline constexpr Int32 kSkip = 2;
}  // namespace NAskMode

// IArchiveExtractCallback::SetOperationResult. The library reports a wrong password on an
// encrypted item as kWrongPassword while Extract itself succeeds.
namespace NOperationResult {
inline constexpr Int32 kOK = 0;
inline constexpr Int32 kUnsupportedMethod = 1;
inline constexpr Int32 kDataError = 2;
inline constexpr Int32 kCRCError = 3;
inline constexpr Int32 kUnavailable = 4;
inline constexpr Int32 kUnexpectedEnd = 5;
inline constexpr Int32 kDataAfterEnd = 6;
inline constexpr Int32 kIsNotArc = 7;
inline constexpr Int32 kHeadersError = 8;
inline constexpr Int32 kWrongPassword = 9;
}  // namespace NOperationResult

// IArchiveUpdateCallback::SetOperationResult.
namespace NUpdateOperationResult {
inline constexpr Int32 kOK = 0;
}  // namespace NUpdateOperationResult

// IInStream::Seek / IOutStream::Seek origins.
inline constexpr UInt32 kSeekSet = 0;
inline constexpr UInt32 kSeekCurrent = 1;
inline constexpr UInt32 kSeekEnd = 2;

}  // namespace vaz
