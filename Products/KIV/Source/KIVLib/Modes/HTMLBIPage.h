#pragma once

#include "Base/BasicArray.h"
#include "Base/String.h"
#include "Base/Types.h"

namespace VARO {

// The HTML building-instruction page, put together by text replacement from five templates.
// Every value from the model or the palette is HTML-escaped ("#" too, so that no value can
// become a placeholder); a value naming a file is URL-encoded first. Step blocks are
// gathered in a buffer and put in at the end, so the work grows linearly with the steps.
class HTMLBIPage
{
public:
    struct Templates
    {
        String page;
        String step;
        String palette;
        String part;
        String element;
    };

    static constexpr u32 kStepImageWidth = 800;
    static constexpr u32 kStepImageHeight = 600;
    static constexpr u32 kBrickImageSide = 64;

    // The start replacements; modelName is empty for an untitled model. The palette list has
    // one entry per bag name.
    void Start(const Templates& templates, const String& modelName, const BasicArray<String>& bagNames);

    // Empty text when the step template is empty.
    String MakeStep(u32 stepNumber, const String& partList, const String& stepImage) const;
    void AppendStep(const String& block);
    // The end replacements; the finished page.
    String Finish(u32 lastStepNumber, const String& imagesFolderName, const String& elementList,
                  const String& brickCount);

    String MakePartEntry(const String& brickImage, u32 amount) const;
    String MakeElementEntry(const String& brickImage, u32 count, const String& imagesFolderName,
                            const String& itemNumbers, const String& brickName) const;

    const String& GetPage() const { return page; }

    static String Escape(const String& value);
    // Percent-encodes every UTF-8 byte outside the unreserved characters, then escapes.
    static String EscapeFileName(const String& name);
    static String StepImageName(u32 stepNumber);
    static String BrickImageName(u32 index);
    static String NoName() { return String("No Name"); }

private:
    String page;
    String stepTemplate;
    String partTemplate;
    String elementTemplate;
    String steps;
};

} // namespace VARO
