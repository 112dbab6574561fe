/*
 * Holds the contents of three brands' starter boxes as data and hands them out as one read-only
 * table. Small helpers turn short lists of designs, colours and quantities into entries, one
 * function per bag file gathers those entries, and further functions list the colours of each
 * brand's grid. GetBrands joins these with the brand's names, flags and template models, once, on
 * its first call. PaletteContentWriter then walks the table and writes it out in the order given
 * here, so the order of the lists is the order in the files.
 */
#include "PaletteContent/PaletteContentTable.h"

#include <initializer_list>
#include <utility>

namespace VARO {

namespace {

using Entry = PaletteContentTable::Entry;
using BagFile = PaletteContentTable::BagFile;
using Template = PaletteContentTable::Template;
using TemplateKind = PaletteContentTable::TemplateKind;

// Colours by name.
constexpr u32 White = 1;
// The constants run in ascending order of their numbers, not by kind of colour. The numbers reach
// the written files unchanged as material ids, so altering one here alters each bag, grid and
// template that uses the name.
constexpr u32 Tan = 5;
constexpr u32 Red = 21;
constexpr u32 Blue = 23;
constexpr u32 Yellow = 24;
constexpr u32 Black = 26;
constexpr u32 Green = 28;
constexpr u32 BrightGreen = 37;
constexpr u32 DarkOrange = 38;
// The transparent colours do not form one range: after 40 to 44 come 47, 48, 111, 126 and 143.
// Whether a colour is transparent cannot be told by comparing numbers.
constexpr u32 TransparentClear = 40;
constexpr u32 TransparentRed = 41;
constexpr u32 TransparentLightBlue = 42;
constexpr u32 TransparentBlue = 43;
constexpr u32 TransparentYellow = 44;
constexpr u32 TransparentOrange = 47;
constexpr u32 TransparentGreen = 48;
constexpr u32 MediumBlue = 102;
constexpr u32 Orange = 106;
constexpr u32 TransparentBrown = 111;
constexpr u32 Lime = 119;
constexpr u32 Magenta = 124;
constexpr u32 TransparentPurple = 126;
// The metallic colours are scattered in the same way, at 131, 148, 297, 315 and 316.
constexpr u32 Silver = 131;
constexpr u32 SandBlue = 135;
constexpr u32 DarkTan = 138;
constexpr u32 DarkBlue = 140;
constexpr u32 DarkGreen = 141;
constexpr u32 TransparentPaleBlue = 143;
constexpr u32 MetallicDarkGrey = 148;
constexpr u32 SandGreen = 151;
constexpr u32 DarkRed = 154;
constexpr u32 LightOrange = 191;
constexpr u32 ReddishBrown = 192;
constexpr u32 MediumStoneGrey = 194;
constexpr u32 DarkStoneGrey = 199;
constexpr u32 LightStoneGrey = 208;
constexpr u32 LightRoyalBlue = 212;
constexpr u32 BrightPurple = 221;
constexpr u32 LightPurple = 222;
constexpr u32 CoolYellow = 226;
constexpr u32 MediumLilac = 268;
constexpr u32 LightNougat = 283;
constexpr u32 Gold = 297;
constexpr u32 DarkBrown = 308;
constexpr u32 MediumNougat = 312;
constexpr u32 MetallicSilver = 315;
constexpr u32 MetallicBlack = 316;
constexpr u32 MediumAzure = 321;
constexpr u32 LightAzure = 322;
constexpr u32 Aqua = 323;
constexpr u32 MediumLavender = 324;
constexpr u32 Lavender = 325;
constexpr u32 SpringGreen = 326;

// Prints of the shipped library.
constexpr u32 FacePrint = 90004;

// One colour of a design and how many bricks of it the bag holds. Both fields are plain numbers,
// so a pair written the wrong way round, {8, Red} for {Red, 8}, still compiles and would ask for
// 21 bricks in material 8.
struct Count
{
    u32 material;
    u32 quantity;
};

// One entry per colour of a one-part design.
void Add(BagFile& file, u32 designID, std::initializer_list<Count> counts)
{
    // The design number is repeated in each entry: 3002 with {{Blue, 4}, {Red, 4}} appends two
    // entries, four bricks in material 23 and then four in 21. The empty part list makes the
    // writer treat the entry as a single brick, and the closing 0 means no print. An empty list of
    // counts appends nothing.
    for (const Count& count : counts)
        file.entries.Append(Entry{designID, count.material, count.quantity, {}, 0});
}

// Makes a single entry, for one colour and one print, where Add makes one for each colour.
// Material, quantity and decoration are all u32 and stand side by side, so the compiler does not
// notice if two of them change places.
void AddPrinted(BagFile& file, u32 designID, u32 material, u32 quantity, u32 decoration)
{
    file.entries.Append(Entry{designID, material, quantity, {}, decoration});
}

// An assembly with its parts' colours, as design and colour pairs.
void AddAssembly(BagFile& file, u32 designID, u32 quantity, std::initializer_list<u32> partColours)
{
    // The material is 0 because the colours sit in the part list; the writer never puts out the
    // material of an entry that has parts. The list must not be empty, or the entry would be
    // written as a brick of material 0. It must also hold an even count of numbers, since the
    // writer takes them two at a time.
    file.entries.Append(Entry{designID, 0, quantity, BasicArray<u32>(partColours), 0});
}

// The classic box: the bricks, plates, tiles, slopes and round parts of a first build.
BagFile KIVBasics()
{
    // The name is the file's name inside the brand's folder, extension included. It is a string
    // literal, so the pointer kept in the BagFile stays valid for as long as the program runs.
    BagFile file{"Basics.paxml", {}};
    Add(file, 3001, {{Red, 8}, {Yellow, 6}, {Blue, 6}, {White, 6}, {Black, 4}});
    Add(file, 3002, {{Blue, 4}, {Red, 4}});
    Add(file, 3003, {{Red, 6}, {Yellow, 6}, {Blue, 6}, {White, 6}, {Green, 4}});
    Add(file, 3004, {{Red, 8}, {White, 8}, {Yellow, 6}, {Blue, 6}});
    Add(file, 3005, {{Red, 6}, {White, 6}, {Yellow, 4}});
    Add(file, 3010, {{Red, 6}, {White, 6}, {Blue, 4}});
    Add(file, 3009, {{White, 6}, {Red, 4}});
    Add(file, 3622, {{White, 4}});
    Add(file, 2357, {{White, 4}});
    Add(file, 3659, {{White, 2}});
    Add(file, 30165, {{Red, 2}});
    Add(file, 6091, {{Red, 2}, {White, 2}});
    Add(file, 3020, {{Red, 4}, {Blue, 4}, {Yellow, 4}, {Black, 4}});
    Add(file, 3022, {{Green, 4}, {White, 4}, {Red, 4}});
    Add(file, 3023, {{White, 6}, {Black, 6}, {Red, 6}});
    Add(file, 3024, {{Yellow, 6}, {Red, 6}});
    Add(file, 3710, {{White, 4}, {Black, 4}});
    Add(file, 3034, {{Black, 2}});
    Add(file, 3031, {{Green, 2}, {White, 2}});
    Add(file, 3958, {{Green, 1}});
    Add(file, 3036, {{Green, 1}, {White, 1}});
    Add(file, 6180, {{Black, 1}});
    Add(file, 2436, {{White, 2}});
    Add(file, 3068, {{White, 4}, {Black, 2}});
    Add(file, 3069, {{Black, 4}, {White, 4}});
    Add(file, 3070, {{Yellow, 4}});
    Add(file, 87079, {{Red, 2}, {Black, 2}});
    Add(file, 3037, {{Red, 4}, {Black, 2}});
    Add(file, 3039, {{Red, 4}, {Blue, 4}});
    Add(file, 3040, {{Red, 4}});
    Add(file, 3298, {{Blue, 2}});
    Add(file, 3665, {{Red, 2}});
    Add(file, 4871, {{Red, 2}});
    Add(file, 3941, {{ReddishBrown, 4}, {BrightGreen, 2}, {Yellow, 2}});
    Add(file, 6143, {{White, 2}, {Yellow, 2}});
    Add(file, 3062, {{TransparentClear, 4}, {Yellow, 4}});
    Add(file, 4032, {{Green, 4}, {White, 2}});
    Add(file, 4150, {{White, 2}, {Black, 2}});
    // Solid and transparent colours of a design share one call: this one appends four entries, 20
    // pieces in all.
    Add(file, 4073, {{Red, 6}, {Yellow, 6}, {TransparentRed, 4}, {TransparentYellow, 4}});
    Add(file, 4589, {{Yellow, 2}});
    Add(file, 98138, {{Black, 4}});
    // Two copies of the assembly, each made of part 60592 in White and part 60601 in
    // TransparentClear. The 2 counts whole assemblies, not parts.
    AddAssembly(file, 75106, 2, {60592, White, 60601, TransparentClear});
    Add(file, 60596, {{White, 1}});
    Add(file, 60616, {{Red, 1}});
    return file;
}

// Every design that bends, where a builder looks for what moves. Each is found by its name
// in the palette's search and bent in the model by the pull tools.
void AddFlexible(BagFile& file, u32 stringColour, u32 hoseColour, u32 rodColour)
{
    // Adds two pieces of each of the three designs, so a brand chooses colours but not amounts.
    // The three colours have the same type and are told apart by position alone: string, hose,
    // rod.
    Add(file, 63141, {{stringColour, 2}});
    Add(file, 73590, {{hoseColour, 2}});
    Add(file, 58124, {{rodColour, 2}});
}

// Things that turn, hold and bend: hinges, wheels, beams and pins, string and hoses, and two
// figures.
BagFile KIVMoving()
{
    // The second file of the KIV bag. It is written beside Basics.paxml, so the two names must
    // differ or the later file would replace the earlier.
    BagFile file{"Moving parts.paxml", {}};
    AddAssembly(file, 75102, 2, {3937, Black, 3938, Black});
    AddAssembly(file, 74340, 2, {3680, Black, 3679, MediumStoneGrey});
    Add(file, 14417, {{DarkStoneGrey, 2}});
    Add(file, 14418, {{DarkStoneGrey, 2}});
    Add(file, 4085, {{Black, 2}});
    Add(file, 61252, {{Black, 2}});
    AddAssembly(file, 75105, 4, {4624, White, 3641, Black});
    AddAssembly(file, 75104, 4, {56145, MediumStoneGrey, 44309, Black});
    Add(file, 3700, {{Black, 4}});
    Add(file, 32064, {{Black, 2}});
    Add(file, 3482, {{MediumStoneGrey, 4}});
    Add(file, 32316, {{MediumStoneGrey, 2}});
    Add(file, 32524, {{MediumStoneGrey, 2}});
    Add(file, 43857, {{Black, 2}});
    Add(file, 60483, {{Black, 2}});
    Add(file, 32198, {{DarkStoneGrey, 2}});
    Add(file, 3705, {{Black, 4}});
    Add(file, 3706, {{Black, 2}});
    Add(file, 2780, {{Black, 8}});
    Add(file, 43093, {{Blue, 4}});
    Add(file, 3713, {{MediumStoneGrey, 4}});
    Add(file, 3839, {{Black, 2}});
    Add(file, 48336, {{Black, 2}});
    Add(file, 4175, {{Black, 2}});
    Add(file, 6019, {{Black, 4}});
    // Gives two of 63141 in Black, two of 73590 in MediumStoneGrey and two of 58124 in Black.
    AddFlexible(file, Black, MediumStoneGrey, Black);
    // Fourteen numbers make seven parts: 3815, 3816 and 3817 in Blue, 3814, 3818 and 3819 in Red,
    // and 3820 in Yellow. A number left out would shift the pairs after it, so that colours were
    // read as designs.
    AddAssembly(file, 75107, 2,
                {3815, Blue, 3816, Blue, 3817, Blue, 3814, Red, 3818, Red, 3819, Red, 3820, Yellow});
    // Two pieces with a Yellow body, carrying the print on surface 1. This is the one entry in the
    // table whose decoration is not 0.
    AddPrinted(file, 3626, Yellow, 2, FacePrint);
    // The view mode's play ball throws its balls from these.
    Add(file, 41533, {{Red, 2}, {Blue, 2}});
    // Designs 41533 and 43121 stand in a bag file of each brand, in that brand's own colours; keep
    // the pair together when a box is changed.
    Add(file, 43121, {{Yellow, 2}, {Black, 2}});
    return file;
}

// Softer colours, more round parts and plates.
BagFile QuorvikBox()
{
    // The whole bag is one file, so bricks, hinges, wheels and flexible parts stand together here,
    // where KIV spreads them over two.
    BagFile file{"Quorvik box.paxml", {}};
    Add(file, 3001, {{LightPurple, 4}, {MediumAzure, 4}, {White, 4}});
    Add(file, 3003, {{LightPurple, 4}, {CoolYellow, 4}, {LightAzure, 4}, {White, 4}});
    Add(file, 3004, {{BrightPurple, 6}, {White, 6}, {LightAzure, 4}});
    Add(file, 3005, {{CoolYellow, 4}, {Lavender, 4}});
    Add(file, 3010, {{White, 4}, {MediumLavender, 4}});
    Add(file, 3009, {{White, 4}});
    Add(file, 3020, {{LightPurple, 2}, {SpringGreen, 2}});
    Add(file, 3022, {{Lime, 4}, {LightAzure, 4}});
    Add(file, 3023, {{White, 6}, {BrightPurple, 4}});
    Add(file, 3031, {{Lime, 2}});
    Add(file, 3958, {{Lime, 1}});
    Add(file, 3036, {{SpringGreen, 1}});
    Add(file, 3068, {{Aqua, 4}, {White, 2}});
    Add(file, 3069, {{MediumLavender, 4}});
    Add(file, 87079, {{White, 2}});
    Add(file, 3037, {{MediumLilac, 4}});
    Add(file, 3039, {{MediumLilac, 4}, {MediumAzure, 2}});
    Add(file, 11477, {{BrightPurple, 4}});
    Add(file, 15068, {{LightAzure, 2}});
    Add(file, 50950, {{BrightPurple, 2}});
    Add(file, 93273, {{LightAzure, 2}});
    Add(file, 3941, {{MediumNougat, 4}, {Lime, 2}});
    Add(file, 3062, {{TransparentPurple, 4}, {CoolYellow, 4}});
    Add(file, 4032, {{Lime, 4}, {LightPurple, 2}});
    Add(file, 4073, {{Magenta, 6}, {CoolYellow, 6}, {TransparentLightBlue, 4}});
    Add(file, 14769, {{White, 2}});
    Add(file, 98138, {{Magenta, 4}});
    // The same assembly as in the KIV bag with other colours. Design and part numbers stay as they
    // are, and only the second number of each pair changes.
    AddAssembly(file, 75102, 2, {3937, White, 3938, White});
    Add(file, 14417, {{LightStoneGrey, 2}});
    Add(file, 14418, {{LightStoneGrey, 2}});
    AddAssembly(file, 75105, 4, {4624, White, 3641, Black});
    Add(file, 2780, {{Black, 4}});
    Add(file, 32316, {{White, 2}});
    // Gives the string in White, the hose in LightStoneGrey and the rod in Magenta.
    AddFlexible(file, White, LightStoneGrey, Magenta);
    // The view mode's play ball throws its balls from these.
    Add(file, 41533, {{Magenta, 2}, {MediumAzure, 2}});
    Add(file, 43121, {{White, 2}, {LightPurple, 2}});
    return file;
}

// Muted building colours; the brand tells bricks apart by shape alone.
BagFile BrontelBox()
{
    BagFile file{"Brontel box.paxml", {}};
    // The six designs from here to 3009 come in Tan alone, 50 bricks in all, so each needs a
    // single entry.
    Add(file, 3001, {{Tan, 8}});
    Add(file, 3003, {{Tan, 8}});
    Add(file, 3004, {{Tan, 12}});
    Add(file, 3005, {{Tan, 8}});
    Add(file, 3010, {{Tan, 8}});
    Add(file, 3009, {{Tan, 6}});
    Add(file, 3020, {{DarkStoneGrey, 4}});
    Add(file, 3022, {{DarkStoneGrey, 6}});
    Add(file, 3023, {{DarkStoneGrey, 8}});
    Add(file, 3710, {{DarkStoneGrey, 4}});
    Add(file, 3031, {{SandGreen, 2}});
    Add(file, 3958, {{DarkGreen, 1}});
    Add(file, 3036, {{SandGreen, 1}});
    Add(file, 3068, {{LightStoneGrey, 4}});
    Add(file, 3069, {{LightStoneGrey, 6}});
    Add(file, 87079, {{DarkStoneGrey, 2}});
    Add(file, 3037, {{DarkRed, 4}});
    Add(file, 3039, {{DarkRed, 4}});
    Add(file, 3941, {{ReddishBrown, 4}});
    Add(file, 4032, {{DarkGreen, 4}});
    Add(file, 4073, {{DarkOrange, 6}});
    Add(file, 3062, {{TransparentClear, 4}});
    // This assembly, with parts 3831 and 3830, is found in this box only.
    AddAssembly(file, 75101, 2, {3831, MediumStoneGrey, 3830, MediumStoneGrey});
    AddAssembly(file, 74340, 2, {3680, DarkStoneGrey, 3679, DarkStoneGrey});
    AddAssembly(file, 75104, 4, {56145, MediumStoneGrey, 44309, Black});
    Add(file, 32524, {{DarkStoneGrey, 4}});
    Add(file, 3673, {{MediumStoneGrey, 8}});
    Add(file, 3811, {{DarkGreen, 1}});
    // Gives the string in Black, the hose in DarkStoneGrey and the rod in Tan.
    AddFlexible(file, Black, DarkStoneGrey, Tan);
    // The view mode's play ball throws its balls from these.
    Add(file, 41533, {{DarkRed, 2}, {DarkStoneGrey, 2}});
    Add(file, 43121, {{Tan, 2}, {ReddishBrown, 2}});
    return file;
}

// Holds each colour constant above once: 38 solid colours, then 10 transparent and 5 metallic
// ones. A new constant does not join the grid by itself and has to be added here too.
BasicArray<u32> AllCurrentColours()
{
    // The writer keeps this order and stores the grid's width beside it. With KIV's width of 8 the
    // 53 colours make six full rows and five more cells, so a colour put in early moves those
    // after it.
    return {White,
            Tan,
            Red,
            Blue,
            Yellow,
            Black,
            Green,
            BrightGreen,
            DarkOrange,
            MediumBlue,
            Orange,
            Lime,
            Magenta,
            SandBlue,
            DarkTan,
            DarkBlue,
            DarkGreen,
            SandGreen,
            DarkRed,
            LightOrange,
            ReddishBrown,
            MediumStoneGrey,
            DarkStoneGrey,
            LightStoneGrey,
            LightRoyalBlue,
            BrightPurple,
            LightPurple,
            CoolYellow,
            MediumLilac,
            LightNougat,
            DarkBrown,
            MediumNougat,
            MediumAzure,
            LightAzure,
            Aqua,
            MediumLavender,
            Lavender,
            SpringGreen,
            TransparentClear,
            TransparentRed,
            TransparentLightBlue,
            TransparentBlue,
            TransparentYellow,
            TransparentOrange,
            TransparentGreen,
            TransparentBrown,
            TransparentPurple,
            TransparentPaleBlue,
            Silver,
            MetallicDarkGrey,
            Gold,
            MetallicSilver,
            MetallicBlack};
}

// A choice of 26 colours, which at this brand's width of 6 make four full rows and two more cells.
// The list is separate from the colours used in QuorvikBox: a change to one does not reach the
// other.
BasicArray<u32> QuorvikColours()
{
    return {White,
            Black,
            Red,
            Yellow,
            Lime,
            Magenta,
            LightRoyalBlue,
            BrightPurple,
            LightPurple,
            CoolYellow,
            MediumLilac,
            MediumNougat,
            LightNougat,
            MediumAzure,
            LightAzure,
            Aqua,
            MediumLavender,
            Lavender,
            SpringGreen,
            TransparentClear,
            TransparentLightBlue,
            TransparentPurple,
            TransparentPaleBlue,
            TransparentYellow,
            Silver,
            Gold};
}

// Twenty colours, exactly four rows at this brand's width of 5. One more would start a fifth row.
BasicArray<u32> BrontelColours()
{
    return {White,
            Tan,
            Red,
            Black,
            DarkTan,
            DarkGreen,
            SandGreen,
            SandBlue,
            DarkRed,
            ReddishBrown,
            MediumStoneGrey,
            DarkStoneGrey,
            LightStoneGrey,
            DarkBrown,
            DarkOrange,
            TransparentClear,
            TransparentBrown,
            Silver,
            MetallicDarkGrey,
            MetallicSilver};
}

} // namespace

// The fields of a brand are filled by position, so the rows must follow the order in the header.
// The two flags are countable, then brandFilter, and the number after the bag files is the grid's
// width. A template's six colours go by role: the KIV house has a Green base, White main, Yellow
// accent, Red roof, Black trim and Red extra. Each guid names a file in the brand's folder, so two
// templates of a brand must not share one.
const BasicArray<PaletteContentTable::Brand>& PaletteContentTable::GetBrands()
{
    // Template colours: base, main, accent, roof, trim, extra.
    static const BasicArray<Brand> brands = {
        {"KIV",
         "KIV Starter Box",
         KIVBrand,
         "1.0.0.0",
         true,
         true,
         {KIVBasics(), KIVMoving()},
         8,
         AllCurrentColours(),
         {{TemplateKind::House,
           "5D0C2A61-3E7B-4F19-9A42-6C1B8E0D7F31",
           {Green, White, Yellow, Red, Black, Red}},
          {TemplateKind::Tree,
           "A4E71B09-8C2D-4B6E-B3F5-0D9A2C7E1F42",
           {Green, ReddishBrown, BrightGreen, Green, Red, Yellow}},
          {TemplateKind::Car,
           "C83F5E12-7A4B-4D0C-9E61-2B5F8A3D6C53",
           {Black, Red, TransparentClear, Red, Yellow, MediumStoneGrey}}}},
        {"Quorvik",
         "Quorvik Starter Box",
         QuorvikBrand,
         "1.0.0.0",
         true,
         true,
         {QuorvikBox()},
         6,
         QuorvikColours(),
         {{TemplateKind::House,
           "1E9B4D72-5F3A-4C08-8D17-7A2E6B0C9F64",
           {SpringGreen, LightPurple, CoolYellow, MediumLilac, White, Magenta}},
          {TemplateKind::Tree,
           "6B2F8C35-0D4E-4A91-A7C2-3E8D1F5B0A75",
           {Lime, MediumNougat, Lime, SpringGreen, Magenta, CoolYellow}},
          {TemplateKind::Car,
           "9D4A1E27-6C3B-4F85-8B90-7E2C5A1D3F08",
           {White, MediumAzure, TransparentLightBlue, MediumAzure, Magenta, White}}}},
        {"Brontel",
         "Brontel Starter Box",
         BrontelBrand,
         "1.0.0.0",
         true,
         true,
         {BrontelBox()},
         5,
         BrontelColours(),
         {{TemplateKind::House,
           "F2A06D84-9B1C-4E37-B5D8-4C0A7E2F1B86",
           {SandGreen, Tan, DarkOrange, DarkRed, DarkStoneGrey, DarkOrange}},
          {TemplateKind::Tree,
           "0C7D3E96-2A5F-4B83-9F4E-5D1B8C6A2E97",
           {SandGreen, ReddishBrown, DarkGreen, DarkGreen, DarkOrange, DarkOrange}},
          {TemplateKind::Car,
           "E5B82F40-1D7C-4A26-9C3E-8F6A0B4D2C19",
           {DarkStoneGrey, DarkRed, TransparentClear, DarkRed, Tan, LightStoneGrey}}}},
    };
    // The table is a local static, built on the first call and kept until the program ends, so
    // callers may hold the reference and need no copy.
    return brands;
}

} // namespace VARO
