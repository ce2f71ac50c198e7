#pragma once
// A sign-in dialog's table of service refusals: where each code's message shows and its text.

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace service_answer {

// One row: the code (0 in the last row, which stands for every code the table does not name),
// the place the dialog shows the message in, and the message's language key.
template<typename Place> struct STRow
{
    int code;
    Place place;
    const char *key;
};

// The row of the code, or the table's last row.
template<typename Place, std::size_t N>
const STRow<Place> &Find(const STRow<Place> (&rows)[N], int code)
{
    return *std::find_if(std::begin(rows), std::end(rows) - 1,
                         [code](const STRow<Place> &row) { return row.code == code; });
}

} // namespace service_answer
