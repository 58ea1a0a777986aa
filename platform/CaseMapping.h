#pragma once
// The case mapping of one code point, from whichever Unicode source the build uses (ICU, or the
// system's own on Windows). Code points outside the mapping come back as they are.
namespace vaz {

char32_t FoldCodePoint(char32_t c);   // simple case folding
char32_t UpperCodePoint(char32_t c);  // root-locale upper case

}  // namespace vaz
