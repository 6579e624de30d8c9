/*
 * Keeps two byte blocks, a system block and a program dump, in step with knobs, menu buttons and
 * stored parameters, and sends them from a timer. A knob move or menu choice writes its field into
 * a block and marks that block; a tick then sends at most one marked block, so several edits
 * between ticks go out as one message. Choosing a program runs the other way: a factory dump is
 * copied, its fields are stored as parameters, and the controls are refreshed from those. Input
 * gain bypasses the blocks and is sent at once as a control.
 */
#include "BRIC_M7.h"

#include "BricM7Menu.h"
#include "BricM7Programs.h"
#include "ParameterIndexOutOfRange.h"
#include "QuietParameter.h"
#include "Session.h"

namespace
{
constexpr const char* factoryPresetName = "BRIC_M7_1: Factory Preset";
constexpr const char* knobStrip = "BRIC_M7/bricasti_knob_meter_90f.png";
// Parameters from here up have no knob; among them are Reverb Time, Pre Delay, Delay Time and
// Audio Format (18 to 21), which are set through menu buttons.
constexpr int firstHiddenParameter = 18;
constexpr int numKnobs = 17;

// Where each knob sits, in the order the knobs become children: Wet Mix and
// Dry Mix first, then Modulation to LF RT Xover.
struct KnobPlace
{
    int parameter;
    int x, y;
};
const KnobPlace knobTable[] = {
    { 16, 29, 132 },  { 17, 29, 221 },  { 1, 625, 46 },   { 2, 625, 136 },  { 3, 625, 225 },  { 4, 285, 45 },
    { 5, 385, 45 },   { 6, 485, 46 },   { 7, 285, 136 },  { 8, 385, 136 },  { 9, 485, 136 },  { 10, 285, 224 },
    { 11, 385, 224 }, { 12, 866, 46 },  { 13, 866, 137 }, { 14, 765, 46 },  { 15, 765, 137 },
};

constexpr rkw::BricM7Scale scales[] = { rkw::BricM7Scale::preDelay, rkw::BricM7Scale::reverbTime,
                                        rkw::BricM7Scale::delayTime };

// Runs while params is initialised, so a short list throws before the constructor body indexes it.
// A longer list passes.
const ControlMgr::ParameterList& checked (const ControlMgr::ParameterList& list)
{
    if (list.size() < (size_t) BRIC_M7::numParameters)
        throw ParameterIndexOutOfRange (BRIC_M7::numParameters - 1, list.size());
    return list;
}

// With 86 texts, steps 0 to 85 pass while -1 and 86 fail; an empty list lets no step through.
bool isStep (int step, std::size_t count)
{
    return step >= 0 && (std::size_t) step < count;
}
}

BRIC_M7::BRIC_M7 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& list)
    : EquipComp (s, std::move (e), "BRIC_M7/bricasti_bg_midi.jpg"),
      params (checked (list)),
      inputKnob (s.getParameterStore(), params[0]->paramID, "BRIC_M7/knob_input_11f.png", 11)
{
    auto& store = s.getParameterStore();
    // Entry k of bricM7Knobs becomes knobs[k], and later loops use k for both, so the two must
    // keep the same order. An entry with labelCodes is a mix knob and belongs to the system block;
    // the others belong to the program dump.
    for (const auto& knob : rkw::bricM7Knobs)
    {
        const auto& id = params[(size_t) knob.parameterNumber]->paramID;
        if (knob.labelCodes != nullptr)
            knobs.push_back (std::make_unique<BricSliderContinuous> (store, id, knobStrip, *knob.labelCodes));
        else
            knobs.push_back (std::make_unique<BricSliderContinuous> (store, id, knobStrip, *knob.labels));
    }
    for (int i = firstHiddenParameter; i < numParameters; ++i)
        hiddenSliders.push_back (std::make_unique<BricParam> (store, params[(size_t) i]->paramID));

    for (const auto& place : knobTable)
    {
        // This needs bricM7Knobs to be sorted by parameter number, starting at 1 without gaps:
        // parameter 16 takes knobs[15].
        auto& knob = *knobs[(size_t) place.parameter - 1];
        knob.setRange (0.0, (double) knob.getNumSteps() - 1.0, 1.0);
        knob.setBounds (place.x, place.y, knob.getFrameWidth(), knob.getFrameHeight() + 20);
        addAndMakeVisible (knob);
        knob.addListener (this);
    }

    std::copy (rkw::bricM7SystemBlock.begin(), rkw::bricM7SystemBlock.end(), systemBlock.begin());
    // Gives the dump a header, name and fixed bytes even when the stored program number is out of
    // range, in which case loadProgramFromParameters keeps this row.
    if (! rkw::bricM7Programs.empty())
        programDump = rkw::bricM7Programs.front().dump;

    // Only changes of the input gain from outside reach it; it is not shown.
    inputKnob.addListener (this);

    const juce::Colour red (0xFFFF0000), white (0xFFFFFFFF);
    styleButton (programButton, white);
    styleButton (preDelayButton, red);
    // The texts must exist before loadProgramFromParameters runs, because showStep ignores a step
    // that its list does not hold.
    preDelayTexts = rkw::bricM7ScaleTexts (rkw::BricM7Scale::preDelay);
    styleButton (reverbTimeButton, red);
    reverbTimeTexts = rkw::bricM7ScaleTexts (rkw::BricM7Scale::reverbTime);
    styleButton (delayTimeButton, red);
    delayTimeTexts = rkw::bricM7ScaleTexts (rkw::BricM7Scale::delayTime);
    styleButton (audioFormatButton, red);

    // Both loaders mark their block, so the first ticks send the full state, system block first.
    // The timer starts last, once both blocks are filled.
    loadSystemFromParameters();
    loadProgramFromParameters();
    startTimer (sysexTimerId, sysexIntervalMs);
}

BRIC_M7::~BRIC_M7()
{
    stopTimer (sysexTimerId);
    inputKnob.removeListener (this);
    for (auto& knob : knobs)
        knob->removeListener (this);
    // Removing a listener that was never added does nothing in JUCE, so this also fits a panel
    // that goes before its first sysex tick.
    for (auto* b : { &programButton, &preDelayButton, &reverbTimeButton, &delayTimeButton, &audioFormatButton })
        b->removeListener (this);
}

void BRIC_M7::styleButton (juce::TextButton& button, juce::Colour text)
{
    addAndMakeVisible (button);
    button.setColour (juce::TextButton::textColourOffId, text);
    button.setColour (juce::TextButton::textColourOnId, text);
    // Alpha 0 makes these parts transparent. JUCE's look-and-feel draws a text button's outline in
    // the combo box outline colour, so that is cleared too.
    for (int id : { (int) juce::TextButton::buttonColourId, (int) juce::TextButton::buttonOnColourId,
                    (int) juce::ComboBox::outlineColourId })
        button.setColour (id, juce::Colour (0x00000000));
}

void BRIC_M7::resized()
{
    programButton.setBounds (192, 4, 290, 30);
    audioFormatButton.setBounds (1, 90, 100, 25);
    reverbTimeButton.setBounds (115, 92, 150, 25);
    preDelayButton.setBounds (115, 181, 150, 25);
    delayTimeButton.setBounds (115, 268, 150, 25);
    inputKnob.setBounds (22, 4, inputKnob.getFrameWidth(), inputKnob.getFrameHeight());
}

BricSliderContinuous* BRIC_M7::knobFor (int parameterIndex) const
{
    // Parameter 0 is the input gain and 18 upwards have no knob, so both give nullptr; 17 gives
    // knobs[16].
    if (parameterIndex < 1 || parameterIndex > numKnobs)
        return nullptr;
    return knobs[(size_t) parameterIndex - 1].get();
}

juce::TextButton& BRIC_M7::getScaleButton (rkw::BricM7Scale scale)
{
    switch (scale)
    {
        case rkw::BricM7Scale::preDelay: return preDelayButton;
        case rkw::BricM7Scale::reverbTime: return reverbTimeButton;
        case rkw::BricM7Scale::delayTime: break;
    }
    return delayTimeButton;
}

const std::vector<std::string>& BRIC_M7::getScaleTexts (rkw::BricM7Scale scale) const
{
    switch (scale)
    {
        case rkw::BricM7Scale::preDelay: return preDelayTexts;
        case rkw::BricM7Scale::reverbTime: return reverbTimeTexts;
        case rkw::BricM7Scale::delayTime: break;
    }
    return delayTimeTexts;
}

int BRIC_M7::getParameterValue (const juce::String& name)
{
    return QuietParameter::get (session->getParameterStore(), name);
}

void BRIC_M7::setParameterValue (const juce::String& name, int value)
{
    QuietParameter::set (session->getParameterStore(), name, value);
}

//==============================================================================
// Messages

void BRIC_M7::timerCallback (int timerId)
{
    // The base's batch would send set-control messages this unit does not take.
    if (timerId == batchTimerId)
    {
        stopTimer (batchTimerId);
        return;
    }
    if (timerId != sysexTimerId)
        return;

    sendWhatIsMarked();
    // The buttons get their listener on a sysex tick rather than in the constructor. Clearing the
    // flag keeps later ticks from adding it again.
    if (listenersPending)
    {
        listenersPending = false;
        for (auto* b : { &programButton, &preDelayButton, &reverbTimeButton, &delayTimeButton, &audioFormatButton })
            b->addListener (this);
    }
}

void BRIC_M7::sendWhatIsMarked()
{
    // Each message carries the whole state, so one refused now leaves whole later.
    const int equipId = equip != nullptr ? equip->equipId : 0;
    // With both blocks marked, one tick sends the system block and the next the program dump.
    // While the system block is refused, the dump waits.
    switch (rkw::bricM7NextBlock (systemDirty, programDirty))
    {
        case rkw::BricM7Block::system:
            // Field writes leave the checksum nibbles stale, so they are computed afresh right
            // before sending.
            rkw::bricM7WriteChecksum (systemBlock.data(), systemBlock.size());
            if (session->sendMidi (equipId, systemBlock.data(), (int) systemBlock.size()))
                systemDirty = false;
            break;
        case rkw::BricM7Block::program:
            rkw::bricM7WriteChecksum (programDump.data(), programDump.size());
            // The mark goes only when the send is accepted; otherwise a later tick tries again
            // with whatever the dump holds by then.
            if (session->sendMidi (equipId, programDump.data(), (int) programDump.size()))
                programDirty = false;
            break;
        case rkw::BricM7Block::none:
            break;
    }
}

void BRIC_M7::sliderValueChanged (juce::Slider* slider)
{
    const int v = (int) slider->getValue();
    if (slider == &inputKnob)
    {
        session->sendControl (equip != nullptr ? equip->equipId : 0, 0, v);
    }
    else
    {
        for (size_t k = 0; k < knobs.size(); ++k)
        {
            if (slider != knobs[k].get())
                continue;
            const auto& knob = rkw::bricM7Knobs[k];
            if (knob.labelCodes != nullptr)
            {
                // The mix fields carry a level code, not the knob's step, so the step is converted
                // first.
                rkw::bricM7WriteField (systemBlock.data(), *knob.field, rkw::bricM7MixCode (v));
                systemDirty = true;
            }
            else
            {
                // A Size step of 18 is written as nibbles 1 and 2 in bytes 102 and 103.
                rkw::bricM7WriteField (programDump.data(), *knob.field, v);
                programDirty = true;
            }
            break;
        }
    }
    EquipComp::sliderValueChanged (slider);
}

//==============================================================================
// Programs and parameters

void BRIC_M7::selectFactoryProgram (int index)
{
    if (! isStep (index, rkw::bricM7Programs.size()))
        return;
    programDump = rkw::bricM7Programs[(size_t) index].dump;
    // The 18 program fields become parameters; Wet Mix, Dry Mix and Audio Format are not part of a
    // program and are not written. This function marks no block and sets no control itself, so the
    // caller follows with loadProgramFromParameters.
    for (const auto& field : rkw::bricM7ProgramFields)
        setParameterValue (field.parameter, rkw::bricM7ReadField (programDump.data(), field));
    setParameterValue (factoryPresetName, index);
    log ("Set new preset to " + juce::String (index));
}

void BRIC_M7::loadProgramFromParameters()
{
    const int p = getParameterValue (factoryPresetName);
    if (isStep (p, rkw::bricM7Programs.size()))
    {
        programButton.setButtonText (rkw::bricM7Programs[(size_t) p].key);
        // The factory row comes first and the stored values are written over it, so edits made
        // after the program was chosen survive. In the reverse order the row would wipe them out.
        programDump = rkw::bricM7Programs[(size_t) p].dump;
    }
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& knob = rkw::bricM7Knobs[k];
        if (knob.labelCodes != nullptr)
            continue;
        const int v = getParameterValue (knob.field->parameter);
        // The slider reports its change later, so the field is written directly and the dump is
        // complete when this function returns.
        rkw::bricM7WriteField (programDump.data(), *knob.field, v);
        knobs[k]->setValue (v, juce::sendNotificationAsync);
        // setValue notifies only when the value changes, and here asynchronously; the direct call
        // runs the knob's own valueChanged at once in both cases.
        knobs[k]->valueChanged();
    }
    for (auto scale : scales)
    {
        const auto& field = rkw::bricM7ScaleField (scale);
        const int v = getParameterValue (field.parameter);
        rkw::bricM7WriteField (programDump.data(), field, v);
        showStep (getScaleButton (scale), getScaleTexts (scale), v);
    }
    programDirty = true;
}

void BRIC_M7::loadSystemFromParameters()
{
    for (size_t k = 0; k < knobs.size(); ++k)
    {
        const auto& knob = rkw::bricM7Knobs[k];
        if (knob.labelCodes == nullptr)
            continue;
        const int v = getParameterValue (knob.field->parameter);
        knobs[k]->setValue (v, juce::sendNotificationAsync);
        knobs[k]->valueChanged();
        rkw::bricM7WriteField (systemBlock.data(), *knob.field, rkw::bricM7MixCode (v));
    }
    const int format = getParameterValue (rkw::bricM7AudioFormatField.parameter);
    rkw::bricM7WriteField (systemBlock.data(), rkw::bricM7AudioFormatField, format & 15);
    showStep (audioFormatButton, audioFormatTexts, format);
    systemDirty = true;
}

void BRIC_M7::showStep (juce::TextButton& button, const std::vector<std::string>& texts, int step)
{
    if (isStep (step, texts.size()))
        button.setButtonText (texts[(size_t) step]);
}

//==============================================================================
// Menus

void BRIC_M7::buttonClicked (juce::Button* button)
{
    if (button == &programButton)
        showMenu (buildProgramMenu(), [this] (int id) { programChosen (id); });
    else if (button == &audioFormatButton)
        showMenu (buildAudioFormatMenu(), [this] (int id) { audioFormatChosen (id); });
    else
        for (auto scale : scales)
            if (button == &getScaleButton (scale))
                showMenu (buildScaleMenu (scale), [this, scale] (int id) { scaleChosen (scale, id); });
}

void BRIC_M7::showMenu (juce::PopupMenu menu, std::function<void (int)> chosen)
{
    // The call returns at once and the answer comes later, perhaps after the panel is gone. The
    // handlers hold a plain this pointer, so the SafePointer, which turns null with the component,
    // must be tested first. A dismissed menu answers with id 0.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [safe = juce::Component::SafePointer<BRIC_M7> (this), chosen = std::move (chosen)] (int id) {
                            if (safe != nullptr)
                                chosen (id);
                        });
}

namespace
{
juce::PopupMenu toPopupMenu (const rkw::BricM7Menu& layout)
{
    juce::PopupMenu menu;
    for (const auto& sub : layout)
    {
        juce::PopupMenu items;
        for (const auto& item : sub.items)
            items.addItem (item.id, item.text);
        menu.addSubMenu (sub.title, items);
    }
    return menu;
}
}

juce::PopupMenu BRIC_M7::buildProgramMenu() const
{
    return toPopupMenu (rkw::bricM7ProgramMenu());
}

juce::PopupMenu BRIC_M7::buildScaleMenu (rkw::BricM7Scale scale) const
{
    return toPopupMenu (rkw::bricM7ScaleMenu (scale, getScaleTexts (scale)));
}

juce::PopupMenu BRIC_M7::buildAudioFormatMenu() const
{
    juce::PopupMenu menu;
    // Ids start at 1 because JUCE reports 0 for a dismissed menu, so text 0 has id 1.
    for (size_t i = 0; i < audioFormatTexts.size(); ++i)
        menu.addItem ((int) i + 1, audioFormatTexts[i]);
    return menu;
}

void BRIC_M7::programChosen (int itemId)
{
    if (const auto index = rkw::bricM7ProgramIndexForMenuId (itemId))
    {
        programButton.setButtonText (rkw::bricM7Programs[(size_t) *index].key);
        // The new values are stored as parameters first and then read back to refresh the
        // controls; swapped, the controls would be loaded with the previous program.
        selectFactoryProgram (*index);
        loadProgramFromParameters();
        return;
    }
    const int p = getParameterValue (factoryPresetName);
    if (isStep (p, rkw::bricM7Programs.size()))
        programButton.setButtonText (rkw::bricM7Programs[(size_t) p].key);
}

void BRIC_M7::scaleChosen (rkw::BricM7Scale scale, int itemId)
{
    const auto& texts = getScaleTexts (scale);
    const auto& field = rkw::bricM7ScaleField (scale);
    auto& button = getScaleButton (scale);
    if (const auto step = rkw::bricM7StepForMenuId (itemId, texts.size()))
    {
        showStep (button, texts, *step);
        // A scale has no knob to report the change, so the dump, the parameter and the mark are
        // all updated here.
        rkw::bricM7WriteField (programDump.data(), field, *step);
        setParameterValue (field.parameter, *step);
        programDirty = true;
        return;
    }
    // A dismissed menu ends up here and shows the stored step again.
    showStep (button, texts, getParameterValue (field.parameter));
}

void BRIC_M7::audioFormatChosen (int itemId)
{
    const auto& field = rkw::bricM7AudioFormatField;
    if (const auto step = rkw::bricM7StepForMenuId (itemId, audioFormatTexts.size()))
    {
        showStep (audioFormatButton, audioFormatTexts, *step);
        // Audio Format lives in the system block, in the low nibble of byte 13, so that block is
        // marked and the program dump left alone.
        rkw::bricM7WriteField (systemBlock.data(), field, *step);
        setParameterValue (field.parameter, *step);
        systemDirty = true;
        return;
    }
    showStep (audioFormatButton, audioFormatTexts, getParameterValue (field.parameter));
}
