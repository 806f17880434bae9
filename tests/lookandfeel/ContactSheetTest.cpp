// Renders every kind of control with each look-and-feel into a PNG per look-and-feel
// (build directory, contact-sheets/), for people to look at.
#include "DrawingHelpers.h"

#include <memory>
#include <vector>

using namespace lnftest;

namespace
{
// Sheet paints this behind everything, and renderSheet repaints it over the second slider's area
// so that slider's first drawing leaves no trace.
const juce::Colour background { 0xff2b2b2b };

// Draws things that are not components of their own: popup items and a tooltip.
class PaintedSample : public juce::Component
{
public:
    // paintFn gets getLookAndFeel() at each paint, so the sample draws with whatever look-and-feel
    // the parent Sheet set, which children inherit.
    explicit PaintedSample (std::function<void (juce::Graphics&, juce::LookAndFeel&)> fn) : paintFn (std::move (fn)) {}
    void paint (juce::Graphics& g) override { paintFn (g, getLookAndFeel()); }

private:
    std::function<void (juce::Graphics&, juce::LookAndFeel&)> paintFn;
};

// Places every control at fixed bounds on a 460 by 420 panel, each row under a caption, and owns
// all children through owned. It must be destroyed before the look-and-feel it is given, which its
// destructor detaches.
class Sheet : public juce::Component
{
public:
    // knobMin and knobMax set the rotary range, so a look-and-feel anchored at the middle can be
    // shown with -1 to 1. setModulation is called here with +0.25 and kept for renderSheet.
    Sheet (juce::LookAndFeel& lf, double knobMin, double knobMax, std::function<void (double)> setModulation)
    {
        setLookAndFeel (&lf);
        setSize (460, 420);

        addCaption ("Text buttons: normal, toggled, disabled, disabled toggled, 20 px", 4);
        const char* texts[] = { "Blend", "Sync", "Invert", "Sync" };
        for (int i = 0; i < 4; ++i)
        {
            // The toggle is on for i 1 and 3 and enabled for i 0 and 1, giving the four states the
            // caption lists in order.
            auto& b = add (std::make_unique<juce::TextButton> (texts[i]), { 8 + i * 72, 20, 64, 24 });
            b.setToggleState (i == 1 || i == 3, juce::dontSendNotification);
            b.setEnabled (i < 2);
        }
        add (std::make_unique<juce::TextButton> ("+"), { 300, 20, 20, 24 });

        addCaption ("Combo boxes: enabled, disabled", 52);
        for (int i = 0; i < 2; ++i)
        {
            auto& box = add (std::make_unique<juce::ComboBox>(), { 8 + i * 96, 68, 80, 24 });
            for (auto [text, id] : { std::pair { "A", 1 }, { "E", 2 }, { "I", 3 }, { "O", 4 }, { "U", 5 } })
                box.addItem (text, id);
            // The enabled box selects id 1 and the disabled one id 2, so they show different
            // texts.
            box.setSelectedId (1 + i, juce::dontSendNotification);
            box.setJustificationType (juce::Justification::centred);
            box.setEnabled (i == 0);
        }

        addCaption ("Knobs: minimum, a quarter, middle, maximum, disabled", 100);
        const double proportions[] = { 0.0, 0.25, 0.5, 1.0, 0.75 };
        for (int i = 0; i < 5; ++i)
        {
            auto& knob = add (std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox),
                              { 8 + i * 60, 116, 54, 54 });
            knob.setRange (knobMin, knobMax);
            // Values are proportions of the range; for example, with -1 to 1 and 0.25 the value is
            // -1 + 0.25 * 2 = -0.5. The fifth knob, at 0.75, is the disabled one.
            knob.setValue (knobMin + proportions[i] * (knobMax - knobMin), juce::dontSendNotification);
            knob.setEnabled (i < 4);
        }

        addCaption ("Linear slider (modulation +0.25, then -0.25), inc/dec buttons", 178);
        for (int i = 0; i < 2; ++i)
        {
            auto& slider = add (std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox),
                                { 8 + i * 190, 194, 184, 24 });
            slider.setRange (0.0, 1.0);
            slider.setValue (0.5, juce::dontSendNotification);
            // These raw pointers point into objects held by owned; renderSheet repaints sliders[1]
            // on its own.
            sliders.push_back (&slider);
        }
        // This runs before any painting, so both sliders first paint with +0.25 and only
        // renderSheet switches to -0.25 for the second.
        setModulation (0.25);
        modulationSetter = std::move (setModulation);

        auto& tempo = add (std::make_unique<juce::Slider> (juce::Slider::IncDecButtons, juce::Slider::TextBoxLeft),
                           { 8, 224, 90, 20 });
        tempo.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
        tempo.setRange (1.0, 16.0, 1.0);
        tempo.setValue (3.0, juce::dontSendNotification);
        tempo.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffffdf5e));
        // The text box background and outline have zero alpha, so only the yellow digits and the
        // buttons show.
        tempo.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00c8c8c8));
        tempo.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00808080));

        auto& group = add (std::make_unique<juce::GroupComponent> ("Group", "Envelope"), { 8, 252, 280, 60 });
        group.setTextLabelPosition (juce::Justification::centred);
        group.setColour (juce::GroupComponent::outlineColourId, juce::Colour (0xffffdf5e));
        group.setColour (juce::GroupComponent::textColourId, juce::Colour (0xffffdf5e));

        addCaption ("Popup items: plain, highlighted, ticked, disabled; tooltip", 318);
        // Rows are 18 px. The flags are isSeparator false, isActive i != 3 (the fourth item is
        // disabled), highlighted, ticked and no submenu.
        add (std::make_unique<PaintedSample> ([] (juce::Graphics& g, juce::LookAndFeel& l)
        {
            g.fillAll (l.findColour (juce::PopupMenu::backgroundColourId));
            const bool highlighted[] = { false, true, false, false };
            const bool ticked[] = { false, false, true, false };
            const char* texts[] = { "Sine", "Square", "Saw", "SC Comp" };
            for (int i = 0; i < 4; ++i)
                l.drawPopupMenuItem (g, { 0, i * 18, 120, 18 }, false, i != 3, highlighted[i], ticked[i], false,
                                     texts[i], {}, nullptr, nullptr);
        }), { 8, 334, 120, 72 });
        add (std::make_unique<PaintedSample> ([] (juce::Graphics& g, juce::LookAndFeel& l)
        {
            l.drawTooltip (g, "Wave shape of the LFO", 200, 24);
        }), { 140, 334, 200, 24 });
    }

    // Detaching here means no component keeps a pointer to lf once the sheet is gone.
    ~Sheet() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (background); }

    // The image is scale times the component size, with a matching transform, so everything draws
    // at higher resolution. A scale of 2 gives the 920 by 840 that saveSheet checks.
    juce::Image renderSheet (int scale)
    {
        auto image = newImage (getWidth() * scale, getHeight() * scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        paintEntireComponent (g, false);

        // The second slider shows the negative modulation.
        modulationSetter (-0.25);
        g.reduceClipRegion (sliders[1]->getBounds());
        g.fillAll (background);
        g.setOrigin (sliders[1]->getPosition());
        sliders[1]->paintEntireComponent (g, false);
        modulationSetter (0.25);
        return image;
    }

private:
    // The reference stays valid after owned reallocates, because the vector moves only the
    // unique_ptrs and not the objects they hold.
    template <typename C>
    C& add (std::unique_ptr<C> c, juce::Rectangle<int> bounds)
    {
        auto& ref = *c;
        addAndMakeVisible (ref);
        ref.setBounds (bounds);
        owned.push_back (std::move (c));
        return ref;
    }

    void addCaption (const juce::String& text, int y)
    {
        auto& label = add (std::make_unique<juce::Label> ("", text), { 4, y, 452, 16 });
        label.setFont (juce::Font (12.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::white.withAlpha (0.6f));
    }

    std::vector<std::unique_ptr<juce::Component>> owned;
    std::vector<juce::Slider*> sliders;
    std::function<void (double)> modulationSetter;
};

// The highlight swaps text and background, so a highlighted item shows background-coloured text on
// a text-coloured fill.
void applyEditorPopupColours (juce::LookAndFeel& lf, juce::Colour text)
{
    lf.setColour (juce::PopupMenu::backgroundColourId, background);
    lf.setColour (juce::PopupMenu::textColourId, text);
    lf.setColour (juce::PopupMenu::highlightedBackgroundColourId, text);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, background);
}

// The defaults, a 0 to 1 range and a no-op modulation, suit look-and-feels that have no
// modulation.
void saveSheet (juce::LookAndFeel& lf, const juce::String& name, double knobMin = 0.0, double knobMax = 1.0,
                std::function<void (double)> setModulation = [] (double) {})
{
    EmbeddedFontScope fonts;
    juce::Image image;
    {
        // The inner block destroys the sheet, which detaches lf, while the font scope is still
        // alive and before the file is written.
        Sheet sheet (lf, knobMin, knobMax, std::move (setModulation));
        image = sheet.renderSheet (2);
    }

    const juce::File dir (QUILLFEN_CONTACT_SHEET_DIR);
    ASSERT_TRUE (dir.createDirectory());
    const auto file = dir.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so the old sheet is deleted first.
    file.deleteFile();
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // The reload checks that the PNG decodes at twice the sheet size: 460 * 2 = 920 and 420 * 2 =
    // 840.
    EXPECT_GT (file.getSize(), 1000);
    const auto reloaded = juce::ImageFileFormat::loadFrom (file);
    EXPECT_EQ (reloaded.getWidth(), 920);
    EXPECT_EQ (reloaded.getHeight(), 840);
}
} // namespace

TEST (ContactSheet, CoreLookAndFeel)
{
    CLCore::JUCEPlugin::CoreLookAndFeel lf;
    saveSheet (lf, "CoreLookAndFeel");
}

TEST (ContactSheet, QuillfenLookAndFeel)
{
    QuillfenLookAndFeel lf;
    lf.setColours (juce::Colour (0xffff5032), juce::Colour (0xffffcc00));
    applyEditorPopupColours (lf, juce::Colour (0xffff7650));
    // The lambda captures lf by reference, so renderSheet's calls change the modulation on this
    // look-and-feel.
    saveSheet (lf, "QuillfenLookAndFeel", 0.0, 1.0, [&] (double v) { lf.setModulationValue (v); });
}

TEST (ContactSheet, QuillfenTempoButtonLookAndFeel)
{
    QuillfenTempoButtonLookAndFeel lf;
    lf.setColours (juce::Colour (0xffff5032), juce::Colour (0xffffcc00));
    lf.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffffcc00));
    saveSheet (lf, "QuillfenTempoButtonLookAndFeel", 0.0, 1.0, [&] (double v) { lf.setModulationValue (v); });
}

TEST (ContactSheet, MidAnchoredRotarySlider)
{
    MidAnchoredLookAndFeel lf;
    lf.setHighlightColour (juce::Colour (0xffffcc00));
    applyEditorPopupColours (lf, juce::Colour (0xffffdd59));
    // A -1 to 1 range puts the "middle" knob at 0, the anchor point.
    saveSheet (lf, "MidAnchoredRotarySlider", -1.0, 1.0);
}
