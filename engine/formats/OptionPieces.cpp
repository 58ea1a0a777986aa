/*
 * Raises one shared compression error for a property that is not available.
 */
#include <vazarchive/formats/OptionPieces.h>

#include <vazarchive/model/Errors.h>

namespace vaz {

void RaisePropertyNotAvailable() { throw EVazCompressionError("Property is not available"); }

}  // namespace vaz
