#pragma once

#include <vector>

namespace ret::helpgen {

// What the user changes in a line refused with a code, with a wrong field and its right form.
// The codes themselves are the import's (import/ImportCodes.h); this table only tells the fix.
struct CodeFix {
    const char* code;
    const char* fix;   // what to change, as the help tells it
    const char* wrong; // a refused value ("" when the code has no example)
    const char* right; // the value that is accepted instead
};

const std::vector<CodeFix>& codeFixes();

// The fix of a code; nullptr when the table has none.
const CodeFix* fixOf(const char* code);

} // namespace ret::helpgen
