#include "core/platform/rtf/rtfcodepages.h"

#include "core/platform/codepage.h"

namespace rtfdetail {

// The Windows code page of a font character set (\fcharsetN).
int codepageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI: Western, whatever \ansicpg says (as Windows and LibreOffice)
    case 1:          // default: the document's
        return kAnsiCodepage;
    case 2:
        return kSymbolCodepage;
    case 77:
        return 10000; // Macintosh
    case 128:
        return 932; // Shift-JIS
    case 129:
        return 949; // Hangul
    case 134:
        return 936; // GB2312
    case 136:
        return 950; // Big5
    case 161:
        return 1253; // Greek
    case 162:
        return 1254; // Turkish
    case 163:
        return 1258; // Vietnamese
    case 177:
        return 1255; // Hebrew
    case 178:
        return 1256; // Arabic
    case 186:
        return 1257; // Baltic
    case 204:
        return 1251; // Cyrillic
    case 222:
        return 874; // Thai
    case 238:
        return 1250; // Central European
    case 254:
        return 437; // PC 437
    case 255:
        return 850; // OEM
    default:
        return kAnsiCodepage;
    }
}

// The name QStringDecoder knows a Windows code page by; empty when there is none.
const char *decoderName(int codepage)
{
    switch (codepage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    case 20866:
        return "KOI8-R";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 65001:
        return "UTF-8";
    default:
        return nullptr;
    }
}

bool isDoubleByteCodepage(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950;
}

bool isLeadByte(int codepage, unsigned char b)
{
    if (codepage == 932)
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    return b >= 0x81 && b <= 0xFE;
}

// Symbol and Wingdings bytes that Word uses for bullets; the rest are read as cp1252.
char16_t symbolChar(unsigned char b, bool wingdings)
{
    if (wingdings) {
        switch (b) {
        case 0x6C:
            return 0x25CF; // black circle
        case 0x6E:
            return 0x25A0; // black square
        case 0x71:
            return 0x2751;
        case 0x75:
            return 0x25C6; // black diamond
        case 0x76:
            return 0x2756;
        case 0xA7:
            return 0x25AA; // small black square
        case 0xA8:
            return 0x25FB;
        case 0xD8:
            return 0x27A2; // arrowhead
        case 0xE8:
            return 0x2794;
        case 0xF0:
            return 0x21E8;
        case 0xFC:
            return 0x2713; // check mark
        case 0xFB:
            return 0x2717;
        default:
            break;
        }
    } else {
        switch (b) {
        case 0xB7:
            return 0x2022; // bullet
        case 0xA8:
            return 0x2666;
        case 0xDE:
            return 0x21D2;
        case 0xAE:
            return 0x2192;
        default:
            break;
        }
    }
    return cp1252::toUnicode(b);
}

} // namespace rtfdetail
