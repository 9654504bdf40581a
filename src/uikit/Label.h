// Text controls: the plain label and the rich-text label with colour, bold and link markup.
#pragma once

#include "uikit/Control.h"

#include <vector>

namespace uikit {

class Label : public Control {
public:
    std::wstring ClassName() const override { return L"Label"; }
};

// One piece of marked-up text with the same look.
struct TextRun {
    std::wstring text;
    std::uint32_t color = 0;  // 0 = the label's text colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int link = -1;            // index of the link this run belongs to, -1 for none
    bool lineBreak = false;   // a forced line break (the run has no text)
};

struct TextLink {
    std::wstring target;  // what follows "a " in the tag, or the link's text when there is none
    std::wstring text;
};

struct ParsedMarkup {
    std::vector<TextRun> runs;
    std::vector<TextLink> links;
    std::wstring PlainText() const;
};

// Markup, with tags written as {tag} or <tag>:
//   c #AARRGGBB ... /c   colour (nested colours restore the outer one)
//   b ... /b, i ... /i, u ... /u   bold, italic, underline
//   a target ... /a      link; clicking it raises "link" (wParam = link index, text = target)
//   n                    line break
// A tag that is not one of these stays as literal text; unclosed tags end with the text.
ParsedMarkup ParseMarkup(const std::wstring& text);

// A label whose text is markup (see ParseMarkup). The text flows left to right and wraps at the
// right edge; a single line is centred vertically.
class RichLabel : public Control {
public:
    std::wstring ClassName() const override { return L"RichLabel"; }

    void SetText(const std::wstring& text) override;
    void SetPos(const Rect& rect) override;
    const ParsedMarkup& Markup() const { return m_markup; }
    // Where each link's pieces were laid out (a link broken over two lines has two rectangles).
    std::vector<std::pair<Rect, int>> LinkRects() const;
    // -1 when the point is not on a link.
    int LinkAt(Point pt) const;

    void DoEvent(Event& event) override;

protected:
    void PaintText(Canvas& canvas) override;

private:
    struct Piece {
        Rect rect;
        size_t run = 0;
        std::wstring text;
    };
    void LayoutPieces();

    ParsedMarkup m_markup;
    std::vector<Piece> m_pieces;
    int m_hotLink = -1;
    int m_pushedLink = -1;
};

}  // namespace uikit
