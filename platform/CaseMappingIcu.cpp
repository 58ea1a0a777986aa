/*
 * Folds and upper-cases single code points through ICU's simple mappings, which depend on no
 * locale.
 */
#include "CaseMapping.h"

#include <unicode/uchar.h>

namespace vaz {

char32_t FoldCodePoint(char32_t c) {
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

char32_t UpperCodePoint(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }

}  // namespace vaz
