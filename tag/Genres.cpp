/*
 * Keeps the genre names as one comma-text string and finds a name by the number attached to a list
 * item. A caller loads the string into a string list, has NumberGenres attach the numbers, and
 * then asks GenreNameByNumber. Numbering has to come before the lookup, because the lookup
 * compares the attached numbers and not the positions.
 */
#include "Genres.h"

// Numbers 0-147 follow the usual genre numbering; the names are the ones this reader shows, and 148 is the
// empty name. Five names a line.
const char* const GenreCommaText =
    R"("Blues","Classic Rock","Country","Dance","Disco", )"  // 0
    R"("Funk","Grunge","Hip-Hop","Jazz","Metal", )"
    R"("New Age","Oldies","Other","Pop","R&B", )"  // 10
    R"("Rap","Reggae","Rock","Techno","Industrial", )"
    R"("Alternative","Ska","Death Metal","Pranks","Soundtrack", )"  // 20
    R"("Euro-Techno","Ambient","Trip-Hop","Vocal","Jazz+Funk", )"
    R"("Fusion","Trance","Classical","Instrumental","Acid", )"  // 30
    R"("House","Game","Sound Clip","Gospel","Noise", )"
    R"("AlternRock","Bass","Soul","Punk","Space", )"  // 40
    R"("Meditative","Instrumental Pop","Instrumental Rock","Ethnic","Gothic", )"
    R"("Darkwave","Techno-Industrial","Electronic","Pop-Folk","Eurodance", )"  // 50
    R"("Dream","Southern Rock","Comedy","Cult","Gangsta", )"
    R"("Top 40","Christian Rap","Pop/Funk","Jungle","Native American", )"  // 60
    R"("Cabaret","New Wave","Psychedelic","Rave","Showtunes", )"
    R"("Trailer","Lo-Fi","Tribal","Acid Punk","Acid Jazz", )"  // 70
    R"("Polka","Retro","Musical","Rock & Roll","Hard Rock", )"
    R"("Folk","Folk/Rock","National Folk","Swing","Fast Fusion", )"  // 80
    R"("Bebob","Latin","Revival","Celtic","Bluegrass", )"
    R"("Avantgarde","Gothic Rock","Progressive Rock","Psychedelic Rock","Symphonic Rock", )"  // 90
    R"("Slow Rock","Big Band","Chorus","Easy Listening","Acoustic", )"
    R"("Humour","Speech","Chanson","Opera","Chamber Music", )"  // 100
    R"("Sonata","Symphony","Booty Bass","Primus","Porn Groove", )"
    R"("Satire","Slow Jam","Club","Tango","Samba", )"  // 110
    R"("Folklore","Ballad","Power Ballad","Rhythmic Soul","Freestyle", )"
    R"("Duet","Punk Rock","Drum Solo","Acapella","Euro-House", )"  // 120
    R"("Dance Hall","Goa","Drum & Bass","Club-House","Hardcore", )"
    R"("Terror","Indie","BritPop","Negerpunk","Polsk Punk", )"  // 130
    R"("Beat","Christian Gangs","Heavy Metal","Black Metal","Crossover", )"
    R"("Contemporary Ch?","Cristian Rock","Merengue","Salsa","Thrash Metal", )"  // 140
    R"("Anime","JPop","Synthpop","")";

// Overwrites whatever numbers the items carried, so a second run follows the list's present order:
// after an insertion at the front the new item gets 0 and the former first item 1.
void NumberGenres(TStringList& Genres)
{
    for (int I = 0; I < Genres.Count(); ++I)
        Genres.SetObjects(I, I);
}

// Scans from the front, so the earlier of two items with the same number wins. With the table as
// numbered, 17 gives "Rock".
std::string GenreNameByNumber(const TStringList& Genres, int Number)
{
    for (int I = 0; I < Genres.Count(); ++I)
        if (Genres.Objects(I) == Number)
            return Genres.Strings(I);
    // Number 148 also yields an empty string, from its own item, so an empty result does not by
    // itself mean that the number is unknown.
    return {};
}
