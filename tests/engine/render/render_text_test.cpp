// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/font.hpp"
#include "engine/render/rich_text.hpp"
#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/render/text_painter.hpp"

#include <filesystem>
#include <string>

namespace Brindlecove::Render {
namespace {

// Follows text from markup to pixels: parsing into styled runs, decoding UTF-8, placing glyphs in
// lines, and drawing them with fallback fonts. The parameter cases state the plain text plus the
// number of runs and links expected from each markup string. Layout tests share one font from a
// library in their fixture and read the positions of the glyphs, without drawing. The fallback
// tests do draw, reduce the frame to a mask of inked pixels and compare such masks, because the
// shape tells a real glyph from a placeholder.
struct MarkupCase {
  const char* markup;
  const char* plain;
  std::size_t runs;
  std::size_t links;
};

class RichTextMarkup : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(RichTextMarkup, StripsKnownTagsAndKeepsTheRestLiteral) {
  const auto& c = GetParam();
  const RichText text = ParseRichText(c.markup);
  EXPECT_EQ(text.PlainText(), c.plain);
  EXPECT_EQ(text.runs.size(), c.runs);
  EXPECT_EQ(text.links.size(), c.links);
}

// A tag that is not accepted stays in the text and does not split it, so those cases count one
// run, and the closing tag of a refused opening tag stays too. Three link spans make two links
// because both spans with id "a" share one entry. Empty markup gives no run at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextMarkup,
    ::testing::Values(MarkupCase{"plain", "plain", 1, 0},
                      MarkupCase{"<color=#FF0000>red</color> rest", "red rest", 2, 0},
                      MarkupCase{"<color=green>[Door puzzle]</color> Puzzle started", "[Door puzzle] Puzzle started", 2, 0},
                      MarkupCase{"<mspace=0.7em>1234</mspace>", "1234", 1, 0},
                      MarkupCase{"<link=a>x</link><link=\"b\">y</link><link=a>z</link>", "xyz", 3, 2},
                      MarkupCase{"a < b and c > d", "a < b and c > d", 1, 0},
                      MarkupCase{"<b>bold</b>", "<b>bold</b>", 1, 0},
                      MarkupCase{"<color=nope>x</color>", "<color=nope>x</color>", 1, 0},
                      MarkupCase{"stray </color> close", "stray </color> close", 1, 0},
                      MarkupCase{"<mspace=-1em>x", "<mspace=-1em>x", 1, 0},
                      MarkupCase{"<link=../../x>y</link>", "<link=../../x>y</link>", 1, 0},
                      MarkupCase{"unclosed <color=red", "unclosed <color=red", 1, 0},
                      MarkupCase{"", "", 0, 0}));

TEST(RichText, NestedTagsCombineAndCloseInnermostFirst) {
  const RichText text = ParseRichText("<color=red>a<mspace=20>b<link=id>c</link></mspace>d</color>e");
  // The markup splits into a, b, c, d and e, with a new run wherever the set of active tags
  // changes.
  ASSERT_EQ(text.runs.size(), 5u);
  const Color red = *ParseColor("red");
  EXPECT_EQ(text.runs[0].color, red);
  EXPECT_FALSE(text.runs[0].monoSpace.has_value());
  EXPECT_EQ(text.runs[1].monoSpace, (MonoSpace{20, false}));
  EXPECT_EQ(text.runs[2].link, 0);
  EXPECT_EQ(text.runs[2].color, red);
  // Closing the inner tags must restore what was active before them: "d" is still red but no
  // longer monospaced, and "e" has no colour of its own.
  EXPECT_EQ(text.runs[3].color, red);
  EXPECT_FALSE(text.runs[3].monoSpace.has_value());
  EXPECT_FALSE(text.runs[4].color.has_value());
}

TEST(RichText, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(DecodeUtf8("\xC3\xA9t\xC3\xA9"), U"\u00E9t\u00E9");
  // The literal is split because "b" is a hex digit and would otherwise be read as part of the
  // escape; the same holds for the "e" further down. Every byte that cannot be decoded becomes one
  // U+FFFD, so two bad bytes give two signs.
  EXPECT_EQ(DecodeUtf8("a\xFF" "b"), U"a\uFFFDb");
  EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD");  // overlong '/'
  EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");  // cut short
  EXPECT_EQ(EncodeUtf8(DecodeUtf8("Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x94\x8D")), "Gr\xC3\xBC\xC3\x9F" "e \xF0\x9F\x94\x8D");
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // The library must be declared before the reference, since members are initialised in that order
  // and the font is fetched from it.
  FontLibrary fonts;
  Font& font = fonts.Get(32);
};

TEST_F(TextLayoutTest, WrapsAtSpacesWithinTheBoxAndBreaksOverlongWords) {
  TextStyle style;
  style.boxWidth = 220;
  const RichText text = ParseRichText("the quick brown fox jumps over the lazy dog");
  const TextLayout layout = LayoutText(text, font, style);
  EXPECT_GT(layout.lineCount, 1);
  for (const auto& g : layout.glyphs) {
    // Spaces are exempt because the one at which a line wraps stays at its end and may stick out
    // of the box.
    if (g.codepoint != U' ') {
      EXPECT_LE(g.position.x + g.cellWidth, style.boxWidth + 0.5f);
    }
  }
  // No word is split when every word fits: each line starts with a letter after a space or at the start.
  std::string rebuilt;
  float lastY = layout.glyphs.front().position.y;
  for (const auto& g : layout.glyphs) {
    // A change of y marks a new line and is written as a bar, which makes the breaks searchable as
    // text.
    if (g.position.y != lastY) { rebuilt += '|'; lastY = g.position.y; }
    rebuilt += static_cast<char>(g.codepoint);
  }
  EXPECT_EQ(std::count(rebuilt.begin(), rebuilt.end(), '|'), layout.lineCount - 1);
  // Both searches stop at the first break. A text such as "the quick |brown" gives 10 and 9 + 1; a
  // break inside a word would put a bar earlier than the first space followed by a bar.
  EXPECT_EQ(rebuilt.find("|"), rebuilt.find(" |") + 1) << rebuilt;

  const TextLayout longWord = LayoutText(ParseRichText("abcdefghijklmnopqrstuvwxyz"), font, style);
  EXPECT_GT(longWord.lineCount, 1);
  // Splitting the word must neither lose a letter nor add a hyphen.
  EXPECT_EQ(longWord.glyphs.size(), 26u);
}

TEST_F(TextLayoutTest, AlignsEachLineInTheBox) {
  const RichText text = ParseRichText("short\na much longer line");
  for (auto align : {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right}) {
    TextStyle style;
    style.boxWidth = 600;
    style.boxHeight = 300;
    style.horizontal = align;
    style.vertical = VerticalAlign::Middle;
    const TextLayout layout = LayoutText(text, font, style);
    ASSERT_EQ(layout.lineCount, 2);
    const auto firstLine = layout.glyphs.front();
    // "short" has five letters, so glyph 4 ends the first line, and the difference to glyph 0
    // gives that line's own width. If it were 70, the left edge would be 0, 265 or 530 depending
    // on the alignment.
    const auto& lastOfFirst = layout.glyphs[4];
    const float left = firstLine.position.x;
    const float right = lastOfFirst.position.x + lastOfFirst.cellWidth;
    const float expectedLeft = align == HorizontalAlign::Left ? 0.0f
                              : align == HorizontalAlign::Right ? 600.0f - (right - left)
                                                                 : (600.0f - (right - left)) / 2;
    EXPECT_NEAR(left, expectedLeft, 0.01f);
    // Centred text has equal gaps above and below: y equals 300 - y - h, which rearranges to 2y +
    // h = 300. A block 80 high would start at 110.
    EXPECT_NEAR(layout.bounds.y * 2 + layout.bounds.h, 300, 0.01f);
  }
}

TEST_F(TextLayoutTest, MonoSpaceGivesEveryCharacterTheSameCell) {
  const TextLayout layout = LayoutText(ParseRichText("<mspace=0.7em>1i1W</mspace>"), font, TextStyle{});
  ASSERT_EQ(layout.glyphs.size(), 4u);
  // The em value scales with the font: at a pixel size of 32 the cell is 22.4 wide, and the glyphs
  // start at 0, 22.4, 44.8 and 67.2.
  const float cell = 0.7f * static_cast<float>(font.PixelSize());
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(layout.glyphs[i].position.x, cell * static_cast<float>(i), 1e-3f);
    EXPECT_FLOAT_EQ(layout.glyphs[i].cellWidth, cell);
  }
  // Proportional text of the same characters is not evenly spaced.
  const TextLayout plain = LayoutText(ParseRichText("1i1W"), font, TextStyle{});
  // The first difference is the advance of "i" and the second that of "1", so equal values would
  // mean the font itself is monospaced and the check above proves little.
  EXPECT_NE(plain.glyphs[2].position.x - plain.glyphs[1].position.x,
            plain.glyphs[1].position.x - plain.glyphs[0].position.x);
}

TEST_F(TextLayoutTest, FindsTheLinkUnderAPointOnEveryLineItSpans) {
  TextStyle style;
  style.boxWidth = 260;
  const RichText text = ParseRichText("Read the <link=clue>hidden clue on the wall</link> now");
  const TextLayout layout = LayoutText(text, font, style);
  // A link that wraps needs a box on each line it touches; a single box around both lines would
  // also catch words that are not part of it.
  ASSERT_GE(layout.linkBoxes.size(), 2u);  // the link wraps
  for (const auto& g : layout.glyphs) {
    const Vec2 centre{g.position.x + g.cellWidth * 0.5f, g.position.y + layout.lineHeight * 0.5f};
    const auto hit = layout.LinkAt(centre);
    if (g.link >= 0) {
      // Spaces inside the link must hit as well, so there is no gap between its words. Spaces
      // outside it are not checked.
      EXPECT_EQ(hit, std::optional<std::string>("clue"));
    } else if (g.codepoint != U' ') {
      EXPECT_FALSE(hit.has_value()) << static_cast<char>(g.codepoint);
    }
  }
  EXPECT_FALSE(layout.LinkAt({-10, -10}).has_value());
}

TEST(FontLibrary, NamesTheMissingFileWhenItCannotOpenIt) {
  FontLibrary fonts;
  try {
    (void)fonts.Get("/nonexistent/face.ttf", 12);
    // This is reached only if the call returns without throwing. An exception of another type is
    // not caught below and fails the test too.
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/face.ttf"), std::string::npos);
  }
}

// One line drawn white on black offscreen: the pixels with ink.
std::vector<bool> Ink(FontLibrary& fonts, const std::string& markup) {
  auto renderer = Renderer::CreateOffscreen({160, 64});
  TextPainter painter(*renderer);
  Font& font = fonts.Get(32);
  renderer->Clear(kBlack);
  painter.Draw(LayoutText(ParseRichText(markup), font, TextStyle{}), font, {{8, 8}});
  const Image image = renderer->ReadPixels();
  std::vector<bool> ink;
  // The mask lists the frame row by row, so two equal masks mean the same shape in the same place.
  // The threshold of 96 drops faint pixels at the glyph edges.
  for (int y = 0; y < image.size.height; ++y)
    for (int x = 0; x < image.size.width; ++x) ink.push_back(image.Pixel(x, y)[0] > 96);
  return ink;
}

std::size_t Count(const std::vector<bool>& ink) { return static_cast<std::size_t>(std::count(ink.begin(), ink.end(), true)); }

// The default face has no CJK: without the chain every such character is the
// same empty box. Two different characters drawing two different inked shapes
// shows real glyphs; a code point no face has draws the replacement sign.
TEST(FontFallback, NamesInOtherScriptsDrawTheirGlyphsAndTheUnknownACleanReplacement) {
  // Checked first so that an absent font file is reported by name, not as a puzzling mismatch
  // between shapes further down.
  for (const auto& file : FontLibrary::FallbackFontFiles())
    ASSERT_TRUE(std::filesystem::exists(file)) << file << " is missing (scripts/setup installs it)";
  FontLibrary fonts;
  const auto name = Ink(fonts, "\u540d");   // 名
  const auto front = Ink(fonts, "\u524d");  // 前
  EXPECT_GT(Count(name), 60u);
  EXPECT_GT(Count(front), 60u);
  EXPECT_TRUE(name != front) << "two CJK characters drew the same shape: the missing-glyph box";
  const auto emoji = Ink(fonts, "\U0001f600");  // a smiling face, from the symbol face
  EXPECT_GT(Count(emoji), 30u);

  const auto unknown = Ink(fonts, "\U000e0fff");  // unassigned: no face has it
  // Comparing with U+FFFD drawn on purpose shows which sign was used; the ink count after it rules
  // out that both were merely blank.
  EXPECT_TRUE(unknown == Ink(fonts, "\ufffd")) << "what no face has draws U+FFFD";
  EXPECT_GT(Count(unknown), 30u);
  EXPECT_GT(fonts.Get(32).Advance(U'\U000e0fff'), 0.0f) << "and takes its room in the line";
}

}  // namespace
}  // namespace Brindlecove::Render
