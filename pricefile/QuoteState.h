// Where a byte of a CSV record stands to its quotes, one set of rules for the
// reader that finds records and the splitter that cuts them into fields
// (their fast loops write the rules out, and their tests hold them to this
// table), the writer that finds a record's fields, the all-quoted header and
// the delimiter's sniffing: a quote opens a field only at its start, the
// next quote closes it, and a quote right after the closing one reopens it
// (a doubled quote, which stands for one inside the field). Any other quote
// is stray, as is text after a closing quote: the splitter refuses both.
#ifndef TAVREL_PRICEFILE_QUOTE_STATE_H
#define TAVREL_PRICEFILE_QUOTE_STATE_H

namespace pricefile {

enum class QuoteState : unsigned char {
    FieldStart,  // before a field's first byte
    Unquoted,    // in a field that does not start with a quote
    Quoted,      // inside quotes: delimiters and line ends belong to the field
    Closed,      // just after a quote that closed a quoted field
};

// What a byte is to the quoting; line ends are other bytes here, which end a
// record only outside quotes.
enum class QuoteByte : unsigned char { Quote, Delimiter, Other };

// The state after a byte, by the state before it and what the byte is.
constexpr QuoteState kQuoteTransitions[4][3] = {
    // a quote             a delimiter              another byte
    {QuoteState::Quoted, QuoteState::FieldStart, QuoteState::Unquoted},    // FieldStart
    {QuoteState::Unquoted, QuoteState::FieldStart, QuoteState::Unquoted},  // Unquoted: the quote is stray
    {QuoteState::Closed, QuoteState::Quoted, QuoteState::Quoted},          // Quoted
    {QuoteState::Quoted, QuoteState::FieldStart, QuoteState::Unquoted},    // Closed: a doubled quote reopens
};

// The table as the hot loops take it: compares the compiler turns into
// conditional moves, rather than a load each byte would wait for.
constexpr QuoteState After(QuoteState state, QuoteByte byte) {
    if (byte == QuoteByte::Quote)
        return state == QuoteState::Quoted     ? QuoteState::Closed
               : state == QuoteState::Unquoted ? QuoteState::Unquoted
                                               : QuoteState::Quoted;
    return state == QuoteState::Quoted    ? QuoteState::Quoted
           : byte == QuoteByte::Delimiter ? QuoteState::FieldStart
                                          : QuoteState::Unquoted;
}

constexpr bool AfterIsTheTable() {
    for (int state = 0; state < 4; ++state)
        for (int byte = 0; byte < 3; ++byte)
            if (After(static_cast<QuoteState>(state), static_cast<QuoteByte>(byte)) != kQuoteTransitions[state][byte])
                return false;
    return true;
}
static_assert(AfterIsTheTable(), "After must be kQuoteTransitions");

// One byte on; `delimiter` whether `c` is one (the caller knows which bytes are).
constexpr QuoteState Step(QuoteState state, char c, bool delimiter) {
    return After(state, c == '"' ? QuoteByte::Quote : delimiter ? QuoteByte::Delimiter : QuoteByte::Other);
}

}  // namespace pricefile

#endif
