/*
 * Reads spacer items from the interface document. The factory singleton maps four property names
 * to readers that fill a spacer's fields. Only orientation has a writer, so size hint, maximum
 * size and size type are read but not written back. Create builds a spacer, then runs BeginRead,
 * the styles, the properties and EndRead, in that order. A spacer is therefore configured entirely
 * by what the readers store in Orientation, Weight and the size fields.
 */
#include "gui/GUI/LayoutSpacerItem.h"

#include "gui/GUI/WidgetProperties.h"

namespace GUI
{
namespace
{
// The text of an "enum" value, false for another tag or an empty text.
bool ReadEnum(const xercesc::DOMElement* value, std::string& text)
{
    return XML::GetTagName(value) == Vocabulary[kEnumTag] && XML::GetText(value, text);
}

bool ReadOrientation(ParsedXML*, LayoutSpacerItem* spacer, const xercesc::DOMElement* value)
{
    // Any text other than the horizontal word, including an unknown one, makes the spacer
    // vertical.
    std::string text;
    if (ReadEnum(value, text))
        spacer->Orientation =
            text == Vocabulary[kHorizontal] ? LayoutSpacerItem::kHorizontal : LayoutSpacerItem::kVertical;
    // Every reader here answers false, whether or not it stored a value.
    return false;
}

void WriteOrientation(LayoutSpacerItem* spacer, xercesc::DOMElement* element)
{
    WriteValue(element, kEnumTag,
               Vocabulary[spacer->Orientation == LayoutSpacerItem::kHorizontal ? kHorizontal : kVertical]);
}

// A "size" value's unsigned children; a missing child keeps its value.
template <int32_t LayoutItem::*Width, int32_t LayoutItem::*Height>
bool ReadSize(ParsedXML*, LayoutSpacerItem* spacer, const xercesc::DOMElement* value)
{
    if (XML::GetTagName(value) != Vocabulary[kSizeTag])
        return false;
    // number is shared by both children, but each field is assigned only when its own read
    // succeeded, so a width value never reaches the height.
    unsigned number;
    if (XML::GetTextAsUnsigned(XML::FindChildElement(value, Vocabulary[kWidthChild]), number))
        spacer->*Width = static_cast<int32_t>(number);
    if (XML::GetTextAsUnsigned(XML::FindChildElement(value, Vocabulary[kHeightChild]), number))
        spacer->*Height = static_cast<int32_t>(number);
    return false;
}

bool ReadSizeType(ParsedXML*, LayoutSpacerItem* spacer, const xercesc::DOMElement* value)
{
    std::string text;
    if (ReadEnum(value, text))
        spacer->Weight = text == Vocabulary[kSizePolicyFixed] || text == Vocabulary[kSizePolicyMaximum] ? 0 : 1;
    return false;
}
} // namespace

template <> XMLFactory<LayoutSpacerItem>& XMLFactory<LayoutSpacerItem>::Instance()
{
    // The static is initialised by the immediately invoked lambda on the first call only, and
    // later calls return the same factory.
    static XMLFactory* instance = []
    {
        auto* factory = new XMLFactory(std::string());
        factory->RegisterProperty(Vocabulary[kOrientationProperty], &ReadOrientation, &WriteOrientation);
        // The template arguments choose which pair of fields a size fills: sizeHint fills the
        // preferred lengths that ComputeLength answers, and sizeMax fills the maximums.
        factory->RegisterProperty(Vocabulary[kSizeHintProperty],
                                  &ReadSize<&LayoutItem::PreferredWidth, &LayoutItem::PreferredHeight>, nullptr);
        factory->RegisterProperty(Vocabulary[kSizeMaxProperty],
                                  &ReadSize<&LayoutItem::MaxWidth, &LayoutItem::MaxHeight>, nullptr);
        factory->RegisterProperty(Vocabulary[kSizeTypeProperty], &ReadSizeType, nullptr);
        return factory;
    }();
    return *instance;
}

template <>
LayoutSpacerItem* XMLFactory<LayoutSpacerItem>::Create(ParsedXML* document, const xercesc::DOMElement* element)
{
    // A new spacer starts vertical, with weight 1, preferred size 0 and the default maximums,
    // until the styles and properties change them.
    auto* spacer = new LayoutSpacerItem;
    spacer->BeginRead(document, element);
    ApplyStyles(document, spacer, element);
    ReadProperties(document, spacer, element);
    spacer->EndRead(document, element);
    return spacer;
}
} // namespace GUI
