// The Windows menus show their titles and items as written: no '&' is taken for a mnemonic.
#include "platform/win32/menu_text.h"

#include <gtest/gtest.h>

namespace {

// What a Windows menu shows for a label: "&&" shows as "&", and "&x" as x with a mnemonic.
std::wstring Shown(const std::wstring& label) {
    std::wstring shown;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == L'&' && i + 1 < label.size()) ++i;
        shown += label[i];
    }
    return shown;
}

TEST(MenuLabel, ShowsEveryAmpersandAsWritten) {
    for (const wchar_t* text : {L"Game", L"?", L"Seed...", L"&", L"Salt & Pepper", L"&&x&", L""}) {
        EXPECT_EQ(Shown(MenuLabel(text)), text);
    }
}

}  // namespace
