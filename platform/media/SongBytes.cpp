#include "SongBytes.h"

#include <cstring>

off_t SongBytes::AudioStart() const
{
    // Taggers that add a tag in front of an old one leave them back to back; each is passed by its size.
    off_t Start = 0;
    unsigned char Header[10];
    while (ReadAt(Header, sizeof Header, Start) == sizeof Header && std::memcmp(Header, "ID3", 3) == 0) {
        const off_t Size = (Header[6] & 0x7f) << 21 | (Header[7] & 0x7f) << 14 | (Header[8] & 0x7f) << 7 | (Header[9] & 0x7f);
        Start += 10 + Size + ((Header[5] & 0x10) ? 10 : 0);
    }
    return Start;
}
