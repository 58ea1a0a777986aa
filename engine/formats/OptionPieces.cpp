#include "engine/formats/OptionPieces.h"

#include "engine/model/Errors.h"

namespace vaz {

void RaisePropertyNotAvailable() { throw EVazCompressionError("Property is not available"); }

}  // namespace vaz
