// Typing 2,000 characters into a one-line editor, then deleting them one by one from the end, with
// the text laid out after each edit. Ours: a line edit in text mode fed its text-input handler's
// characters and backspaces, each edit checked against the pattern ".*" and laid out in its text
// block (width, cursor, scrolling). Reference: stb_textedit's key handling on a plain string, with
// one row laid out after each edit through its layout callback, at the same advances (test-only).
#include "GuiFrames.h"
#include "ImGuiMetricsFont.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/LineEdit.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
constexpr int kCharacters = 2000;
constexpr int kAdvance = 7;
constexpr int kBackspace = 8;

char Typed(int index)
{
    return char('a' + index % 26);
}

// The reference's text and its layout.
struct TextString
{
    std::string text;
    float width = 0.0f;
};

} // namespace

#define STB_TEXTEDIT_CHARTYPE char
#define STB_TEXTEDIT_STRING TextString
#define STB_TEXTEDIT_STRINGLEN(string) int((string)->text.size())
#define STB_TEXTEDIT_LAYOUTROW(row, string, start) LayoutRow(row, string, start)
#define STB_TEXTEDIT_GETWIDTH(string, start, index) float(kAdvance)
#define STB_TEXTEDIT_KEYTOTEXT(key) ((key) < 0x10000 ? (key) : -1)
#define STB_TEXTEDIT_GETCHAR(string, index) ((string)->text[size_t(index)])
#define STB_TEXTEDIT_NEWLINE '\n'
#define STB_TEXTEDIT_DELETECHARS(string, index, count) (string)->text.erase(size_t(index), size_t(count))
#define STB_TEXTEDIT_INSERTCHARS(string, index, characters, count)                                                     \
    ((string)->text.insert(size_t(index), characters, size_t(count)), 1)
#define STB_TEXTEDIT_K_SHIFT 0x20000
#define STB_TEXTEDIT_K_LEFT 0x10000
#define STB_TEXTEDIT_K_RIGHT 0x10001
#define STB_TEXTEDIT_K_UP 0x10002
#define STB_TEXTEDIT_K_DOWN 0x10003
#define STB_TEXTEDIT_K_LINESTART 0x10004
#define STB_TEXTEDIT_K_LINEEND 0x10005
#define STB_TEXTEDIT_K_TEXTSTART 0x10006
#define STB_TEXTEDIT_K_TEXTEND 0x10007
#define STB_TEXTEDIT_K_DELETE 0x10008
#define STB_TEXTEDIT_K_BACKSPACE 0x10009
#define STB_TEXTEDIT_K_UNDO 0x1000A
#define STB_TEXTEDIT_K_REDO 0x1000B
#define STB_TEXTEDIT_K_PGUP 0x1000C
#define STB_TEXTEDIT_K_PGDOWN 0x1000D

// The declarations first: the implementation calls the layout callback.
#include <stb_textedit.h>

namespace
{
void LayoutRow(StbTexteditRow* row, TextString* string, int start);
} // namespace

#define STB_TEXTEDIT_IMPLEMENTATION
#include <stb_textedit.h>

namespace
{
// One row holding the whole text: the sum of the advances.
void LayoutRow(StbTexteditRow* row, TextString* string, int start)
{
    const int count = int(string->text.size()) - start;
    float width = 0.0f;
    for (int i = 0; i < count; ++i)
        width += STB_TEXTEDIT_GETWIDTH(string, start, i);
    row->x0 = 0.0f;
    row->x1 = width;
    row->baseline_y_delta = 13.0f;
    row->ymin = 0.0f;
    row->ymax = 13.0f;
    row->num_chars = count;
    string->width = width;
}

void Ours(benchmark::State& state)
{
    ZephBench::GuiFrames display(640, 480);
    if (!display.Ready())
        return state.SkipWithError("no null display");
    auto* root = new GUI::Container;
    auto* edit = new GUI::LineEdit;
    edit->SetFont(ZephBench::MakeImGuiMetricsFont(ZephTest::MakeBlankImage(128, 128)));
    edit->SetMaxLength(kCharacters);
    root->AddChild(0, edit);
    edit->MinWidth = edit->MaxWidth = 600;
    edit->RecomputeLayout();
    edit->SetTextMode(true);
    for (auto _ : state)
    {
        for (int i = 0; i < kCharacters; ++i)
            edit->HandleChar(uint8_t(Typed(i)));
        benchmark::DoNotOptimize(edit->TextBlock.NaturalWidth);
        for (int i = 0; i < kCharacters; ++i)
            edit->HandleChar(kBackspace);
        benchmark::DoNotOptimize(edit->TextBlock.Text.size());
    }
    edit->SetTextMode(false);
    delete root;
}

void Reference(benchmark::State& state)
{
    TextString string;
    STB_TexteditState editor;
    StbTexteditRow row;
    for (auto _ : state)
    {
        stb_textedit_initialize_state(&editor, 1);
        for (int i = 0; i < kCharacters; ++i)
        {
            stb_textedit_key(&string, &editor, Typed(i));
            LayoutRow(&row, &string, 0);
        }
        benchmark::DoNotOptimize(string.width);
        for (int i = 0; i < kCharacters; ++i)
        {
            stb_textedit_key(&string, &editor, STB_TEXTEDIT_K_BACKSPACE);
            LayoutRow(&row, &string, 0);
        }
        benchmark::DoNotOptimize(string.text.size());
    }
}
} // namespace

BENCHMARK(Ours)->Name("LineEditTyping2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference)->Name("LineEditTyping2000/reference")->Unit(benchmark::kMicrosecond);
