#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

// The control words the Rich Text reader knows, each with what it does.
namespace rtfdetail {

enum class Kw : unsigned char {
    // header
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    // destinations
    FontTbl,
    ColorTbl,
    SkipDest,
    Object,
    Result,
    // font and colour tables
    F,
    FCharset,
    Cpg,
    Red,
    Green,
    Blue,
    // character properties
    Plain,
    Fs,
    B,
    I,
    Ul,
    UlNone,
    Strike,
    Cf,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    V,
    // paragraph properties
    Pard,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Tx,
    Tqr,
    Tqc,
    Tqdec,
    // text
    Par,
    Line,
    TabChar,
    Cell,
    Row,
    Page,
    Sect,
    Char,
    U,
    Uc,
    Bin,
    Chftn,
    Fldrslt,
};

struct KwInfo
{
    Kw kw;
    char16_t ch = 0; // for Kw::Char
};

// FNV-1a over the name's bytes: control words are short, and the library's general string hash
// costs a tenth of reading a document full of them.
struct KeywordHash
{
    std::size_t operator()(std::string_view name) const noexcept
    {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : name)
            h = (h ^ std::uint8_t(c)) * 1099511628211ull;
        return std::size_t(h);
    }
};
using KeywordTable = std::unordered_map<std::string_view, KwInfo, KeywordHash>;

// Every known control word by name; a word not in it is ignored (or, after \*, skips its
// destination).
const KeywordTable &keywords();

} // namespace rtfdetail
