/*
 * Turns an error number into a thrown Failure that carries kOwnSource and a fixed description; a
 * number without a case, such as kEFail, keeps its value but gets the general application-defined
 * text.
 */
#include "base/Failure.h"

namespace base {

[[noreturn]] void Raise(std::int32_t number) {
    const char* text = "Application-defined or object-defined error";
    switch (number) {
        case kInvalidProcedureCall: text = "Invalid procedure call or argument"; break;
        case kOverflow: text = "Overflow"; break;
        case kSubscriptOutOfRange: text = "Subscript out of range"; break;
        case kTypeMismatch: text = "Type mismatch"; break;
        case kObjectNotSet: text = "Object variable or With block variable not set"; break;
        case 94: text = "Invalid use of Null"; break;
        default: break;
    }
    throw Failure(number, kOwnSource, text);
}

}  // namespace base
