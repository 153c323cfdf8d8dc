#include "Sheet.h"

namespace mulvo::gallery {
namespace {

using Getter = QColor (*)(Theme);

struct Named {
    const char* name;
    Getter colour;
};

// clang-format off
const Named texts[] = {
    {"ink", [](Theme t) { return t.ink(); }}, {"ink2", [](Theme t) { return t.ink2(); }},
    {"ink3", [](Theme t) { return t.ink3(); }}, {"mono", [](Theme t) { return t.mono(); }},
    {"accentText", [](Theme t) { return t.accentText(); }}, {"danger", [](Theme t) { return t.danger(); }},
    {"good", [](Theme t) { return t.good(); }},
};
// The surfaces any text may stand on.
const Named surfaces[] = {
    {"bg", [](Theme t) { return t.bg(); }}, {"side", [](Theme t) { return t.side(); }},
    {"card", [](Theme t) { return t.card(); }}, {"well", [](Theme t) { return t.well(); }},
    {"hover", [](Theme t) { return t.hover(); }}, {"sel", [](Theme t) { return t.sel(); }},
};
// clang-format on

} // namespace

std::vector<ColourPair> colourPairs() {
    std::vector<ColourPair> pairs;
    for (const Named& text : texts)
        for (const Named& fill : surfaces) pairs.push_back({text.name, fill.name, text.colour, fill.colour});
    // Soft fills carry the text of their own tone; violet fills carry onAccent.
    const Getter ink = [](Theme t) { return t.ink(); };
    const Getter onAccent = [](Theme t) { return t.onAccent(); };
    pairs.push_back(
        {"accentText", "accentSoft", [](Theme t) { return t.accentText(); }, [](Theme t) { return t.accentSoft(); }});
    pairs.push_back({"ink", "accentSoft", ink, [](Theme t) { return t.accentSoft(); }});
    pairs.push_back(
        {"danger", "dangerSoft", [](Theme t) { return t.danger(); }, [](Theme t) { return t.dangerSoft(); }});
    pairs.push_back({"good", "goodSoft", [](Theme t) { return t.good(); }, [](Theme t) { return t.goodSoft(); }});
    pairs.push_back({"onAccent", "inkViolet", onAccent, [](Theme) { return Theme::inkViolet(); }});
    pairs.push_back({"onAccent", "inkVioletHover", onAccent, [](Theme) { return Theme::inkVioletHover(); }});
    pairs.push_back(
        {"cream", "violet", [](Theme) { return Theme::cream(); }, [](Theme) { return Theme::violet(); }, true});
    pairs.push_back({"onViolet", "violet", onAccent, [](Theme) { return Theme::violet(); }, true});
    // What shows a control's state, on what lies around it: the control
    // colour of an off switch's ring and knob (on its track, the well), an
    // empty tick box, a field's edge and a scroll bar's handle; an on
    // switch's violet track; and the focus ring's inner line on the fill of
    // a primary pill.
    const Getter control = [](Theme t) { return t.control(); };
    for (const Named& fill : surfaces) pairs.push_back({"control", fill.name, control, fill.colour, true});
    for (const Named& fill : {surfaces[0], surfaces[2]})
        pairs.push_back({"violet", fill.name, [](Theme) { return Theme::violet(); }, fill.colour, true});
    pairs.push_back(
        {"bg", "inkViolet", [](Theme t) { return t.bg(); }, [](Theme) { return Theme::inkViolet(); }, true});
    return pairs;
}

} // namespace mulvo::gallery
