/*
 * Peeks in underflow and consumes in uflow, which alone advances the column.
 */
#include "cli/input.h"

BoundedLineInput::int_type BoundedLineInput::underflow() {
    if (cut_) return traits_type::eof();
    const int_type next = source_->sgetc();
    // A line end is exempt, so a line of exactly `limit_` bytes still passes whole.
    if (!traits_type::eq_int_type(next, traits_type::eof()) && next != '\n' && column_ >= limit_) {
        cut_ = true;
        return traits_type::eof();
    }
    return next;
}

BoundedLineInput::int_type BoundedLineInput::uflow() {
    const int_type next = underflow();
    if (traits_type::eq_int_type(next, traits_type::eof())) return next;
    source_->sbumpc();
    column_ = next == '\n' ? 0 : column_ + 1;
    return next;
}
