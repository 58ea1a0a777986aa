/*
 * Folds and upper-cases single code points by binary search in separate sorted run tables.
 */
#include "CaseMapping.h"

#include "CaseRuns.h"

namespace vaz {

namespace {
#include "CaseTables.inc"
}  // namespace

char32_t FoldCodePoint(char32_t c) { return MapByRuns(kFoldRuns, c); }

char32_t UpperCodePoint(char32_t c) { return MapByRuns(kUpperRuns, c); }

}  // namespace vaz
