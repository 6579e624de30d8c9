/*
 * Keeps the unit, the knobs and the parameter store in step. A moved knob is only marked; the MIDI
 * tick sends its value and clears the mark once the session accepts the message. A chosen program
 * takes another path: its values are written quietly to the store, then read back, sent and shown
 * by refreshFromParameters, and the program number follows. currentBank and currentProgram link
 * these steps, so they must be set before applyProgram runs. The same ticks refresh the two
 * meters.
 */
#include "TC_M5000.h"

#include "MeterReading.h"
#include "ParameterIndexOutOfRange.h"
#include "QuietParameter.h"
#include "Session.h"
#include "TcM5000Midi.h"
#include "TcM5000Programs.h"

namespace
{
constexpr const char* prefix = "TC_M5000_1: ";
constexpr const char* factoryPresetName = "TC_M5000_1: Factory Preset";
constexpr const char* knobStrip = "TC_M5000/knob_meter_blue_90f.png";
constexpr const char* meterStrip = "TC_M5000/meter_single_11f.png";
constexpr const char* digitStrip = "BRIC_M7/bricasti_characters_91f.png";
constexpr int meterFrames = 11;
constexpr int digitFrames = 91;
constexpr int firstDigitFrame = 16;   // the strip's "0"

// The controls in the order of the unit's parameter list. A row with a list
// shows the list's entries; the others show value / scale and the unit.
struct ControlRow
{
    // This is the tail of the store's parameter name, while the next field is the caption on the
    // panel; the two can differ, as with "Att" and "Attack". An empty caption gives the plain knob
    // layout.
    const char* parameter;
    const char* name;
    int min, max;
    const std::vector<rkw::ValueLabel>* labels;
    const char* unit;
    float scale;
    int x, y;
};
// The row index is shared: row i belongs to params[i], knobs[i], the i-th parameter number and the
// i-th value of a program. Moving a row without the others would send values to the wrong control.
// Decay, for example, runs from 3 to 600 with scale 10 and so reads 0.3 to 60 Sec.
const ControlRow controls[] = {
    { "Mix", "", 0, 100, nullptr, "%", 1, 35, 17 },
    { "In Level", "", 0, 100, &rkw::tcM5000LevelLabels, "", 1, 35, 107 },
    { "Out Level", "", 0, 100, &rkw::tcM5000LevelLabels, "", 1, 35, 196 },
    { "Decay", "Decay", 3, 600, nullptr, "Sec", 10, 170, 36 },
    { "X Low", "X Low", 1, 250, nullptr, "X Mult", 100, 170, 126 },
    { "X High", "x High", 1, 200, nullptr, "X Mult", 100, 170, 215 },
    { "Diffuse", "Diffuse", 1, 25, nullptr, "", 1, 280, 36 },
    { "Shape", "Shape", 0, 5, &rkw::tcM5000ShapeLabels, "", 1, 280, 126 },
    { "X Size", "X Size", 0, 20, &rkw::tcM5000SizeLabels, "", 1, 280, 215 },
    { "Pre Delay", "PreDelay", 0, 2000, nullptr, "ms", 10, 390, 36 },
    { "Rev Feed", "Rev Feed", 0, 1000, nullptr, "ms", 10, 390, 126 },
    { "Hi Cut", "HI Cut", 14, 30, &rkw::tcM5000HiCutLabels, "", 1, 390, 215 },
    { "Att", "Attack", 20, 100, &rkw::tcM5000AttackLabels, "", 1, 500, 36 },
    { "Lo XOver", "Lo-XOver", 0, 30, &rkw::tcM5000XOverLabels, "", 1, 500, 126 },
    { "Hi XOver", "Hi-XOver", 0, 30, &rkw::tcM5000XOverLabels, "", 1, 500, 215 },
    { "Init Level", "Init Level", 0, 100, &rkw::tcM5000LevelLabels, "", 1, 610, 36 },
    { "Rev Level", "Rev Level", 0, 100, &rkw::tcM5000LevelLabels, "", 1, 610, 126 },
    { "R Width", "R Width", 0, 100, nullptr, "%", 1, 610, 215 },
    { "I-XFeed", "I-XFeed", 0, 1, &rkw::tcM5000OffOnLabels, "", 1, 720, 36 },
    { "Rev Diff", "Rev Diff", 0, 100, nullptr, "%", 1, 720, 126 },
    { "Buildup", "BuildUp", 0, 100, nullptr, "", 1, 720, 215 },
    { "I Attack", "I Attack", 0, 100, &rkw::tcM5000LevelLabels, "", 1, 830, 36 },
    { "I Decay", "I Decay", 0, 100, &rkw::tcM5000LevelLabels, "", 1, 830, 126 },
};
// Loops up to numControls index the table without a check, so a missing row has to stop the build.
static_assert (std::size (controls) == (size_t) TC_M5000::numControls);

// Throws on a short list, since the constructor then reads entries up to numControls by index
// without checking. The list is passed through so that the test can sit in the initialiser list.
const ControlMgr::ParameterList& checked (const ControlMgr::ParameterList& list)
{
    if (list.size() < (size_t) TC_M5000::numParameters)
        throw ParameterIndexOutOfRange (TC_M5000::numParameters - 1, list.size());
    return list;
}

// The index is not checked, so it must lie within the table. Index 3 gives "TC_M5000_1: Decay".
juce::String parameterName (int control)
{
    return prefix + juce::String (controls[control].parameter);
}

// An indicator takes a level from 0 to 1, so the frame is divided by the last frame's index: frame
// 18 of 91 becomes 18 / 90 = 0.2. A frame outside the strip sticks at the nearer end, and a
// single-frame strip gets 0 instead of a division by zero.
void showFrame (Indicator& indicator, int frame)
{
    frame = juce::jlimit (0, indicator.getNumFrames() - 1, frame);
    indicator.setLevel (indicator.getNumFrames() > 1 ? (float) frame / (float) (indicator.getNumFrames() - 1) : 0.0f);
}
}

TC_M5000::TC_M5000 (rkw::Session& s, std::shared_ptr<rkw::Equip> e, const ParameterList& list)
    : EquipComp (s, std::move (e), "TC_M5000/tc_m5000_interface.jpg"),
      params (checked (list)),
      presetParam (s.getParameterStore(), params[(size_t) numControls]->paramID),
      meterA (0, meterStrip, meterFrames),
      meterB (1, meterStrip, meterFrames),
      digitUnits (2, digitStrip, digitFrames),
      digitTens (3, digitStrip, digitFrames),
      digitHundreds (4, digitStrip, digitFrames)
{
    auto& store = s.getParameterStore();
    for (int i = 0; i < numControls; ++i)
    {
        const auto& row = controls[i];
        const auto& id = params[(size_t) i]->paramID;
        // The number is looked up by row index, so the knob carries its own MIDI address from here
        // on.
        const auto number = rkw::tcM5000ParameterNumber (i);
        if (row.labels != nullptr)
            knobs.push_back (std::make_unique<M5000SliderContinuous> (store, id, knobStrip, *row.labels, row.name, number,
                                                                      row.min, row.max));
        else
            knobs.push_back (std::make_unique<M5000SliderContinuous> (store, id, knobStrip, row.name, row.unit, number,
                                                                      row.min, row.max, row.scale));
    }
    for (auto& knob : knobs)
    {
        addAndMakeVisible (*knob);
        knob->addListener (this);
    }

    addAndMakeVisible (programButton);
    programButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xFFFFFFFF));
    programButton.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFFFFFFFF));
    programButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
    programButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0x00000000));
    programButton.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFFFFFFFF));

    for (auto* meter : { &meterA, &meterB })
    {
        addAndMakeVisible (*meter);
        meter->setLevel (MeterReading::toLevel (equip != nullptr ? equip->getIndicatorValue (meter->getMeterIndex()) : 0.0));
    }
    for (auto* digit : { &digitUnits, &digitTens, &digitHundreds })
        addAndMakeVisible (*digit);

    // Needs all the knobs in place, because it indexes them. It also offers their values to the
    // session, so building the panel already sends messages; refused ones stay marked for the
    // ticks.
    refreshFromParameters();
    startTimer (midiTimerId, midiIntervalMs);
}

TC_M5000::~TC_M5000()
{
    // No tick may run once the teardown of the knobs and the button has begun.
    stopTimer (midiTimerId);
    for (auto& knob : knobs)
        knob->removeListener (this);
    programButton.removeListener (this);
}

void TC_M5000::resized()
{
    for (int i = 0; i < numControls; ++i)
    {
        auto& knob = *knobs[(size_t) i];
        // The 20 extra pixels hold the value text under the frame.
        knob.setBounds (controls[i].x, controls[i].y, knob.getFrameWidth(), knob.getFrameHeight() + 20);
    }
    programButton.setBounds (150, 0, 330, 40);
    meterA.setBounds (540, 5, meterA.getFrameWidth(), meterA.getFrameHeight());
    meterB.setBounds (540, 18, meterB.getFrameWidth(), meterB.getFrameHeight());
    // The digits stand 13 pixels apart, hundreds leftmost.
    digitHundreds.setBounds (480, 11, digitHundreds.getFrameWidth(), digitHundreds.getFrameHeight());
    digitTens.setBounds (493, 11, digitTens.getFrameWidth(), digitTens.getFrameHeight());
    digitUnits.setBounds (506, 11, digitUnits.getFrameWidth(), digitUnits.getFrameHeight());
}

int TC_M5000::getParameterValue (const juce::String& name)
{
    return QuietParameter::get (session->getParameterStore(), name);
}

// No listener hears this write, so the knobs keep their old position and text until
// refreshFromParameters runs.
void TC_M5000::setParameterValue (const juce::String& name, int value)
{
    QuietParameter::set (session->getParameterStore(), name, value);
}

std::vector<int> TC_M5000::getDigitFrames() const
{
    return { digitHundreds.getCurrentFrame(), digitTens.getCurrentFrame(), digitUnits.getCurrentFrame() };
}

//==============================================================================
// Messages

bool TC_M5000::sendParameter (std::uint16_t parameterNumber, int value)
{
    const auto message = rkw::tcM5000MakeParameterMessage (parameterNumber, value);
    // The result decides whether callers drop or keep their mark, so it must be passed on. Without
    // a device the message goes out under id 0.
    return session->sendMidi (equip != nullptr ? equip->equipId : 0, message.data(), (int) message.size());
}

bool TC_M5000::sendProgram (int programNumber)
{
    const auto message = rkw::tcM5000MakeProgramMessage (programNumber);
    return session->sendMidi (equip != nullptr ? equip->equipId : 0, message.data(), (int) message.size());
}

void TC_M5000::timerCallback (int timerId)
{
    if (timerId == midiTimerId)
    {
        // The first MIDI tick only attaches the button's listener; knobs marked by then wait for
        // the next tick.
        if (listenerPending)
        {
            listenerPending = false;
            programButton.addListener (this);
        }
        else
        {
            sendChangedKnobs();
        }
    }
    else if (timerId == batchTimerId)
    {
        // The base's batch would send set-control messages this unit does not take.
        stopTimer (batchTimerId);
    }
    updateMeters();
}

void TC_M5000::sendChangedKnobs()
{
    // A knob whose message was refused stays marked and is offered again.
    for (auto& knob : knobs)
        if (knob->isChanged() && sendParameter (knob->getParameterNumber(), (int) knob->getValue()))
            knob->setChanged (false);
    // Tried after the knobs in the same pass. Only one number is stored, so a later choice
    // replaces one still waiting.
    if (programPending && sendProgram (pendingProgramNumber))
        programPending = false;
}

void TC_M5000::sliderValueChanged (juce::Slider* slider)
{
    // A slider that is not one of the knobs marks nothing but still reaches the base class.
    for (auto& knob : knobs)
        if (slider == knob.get())
            knob->setChanged (true);
    EquipComp::sliderValueChanged (slider);
}

void TC_M5000::updateMeters()
{
    for (auto* meter : { &meterA, &meterB })
    {
        // The reading is untrusted: it saturates on its way to a mask.
        const double reading = equip != nullptr ? equip->getIndicatorValue (meter->getMeterIndex()) : 0.0;
        // The mask is turned into a level using the strip's frame count, so that count must match
        // the meter picture.
        meter->setLevel (MeterReading::levelFromMask (MeterReading::toMask (reading), meterFrames));
    }
}

//==============================================================================
// Programs

void TC_M5000::applyProgram (int itemId)
{
    // The lookup uses the current bank and entry, not the argument, so the caller must set both
    // first. An unknown pair leaves the parameters untouched.
    const auto* program = rkw::tcM5000ProgramFor (rkw::tcM5000ItemId (currentBank, currentProgram));
    if (program == nullptr)
        return;
    // A program with fewer values than there are controls leaves the remaining parameters as they
    // were.
    for (int i = 0; i < numControls && (size_t) i < program->values.size(); ++i)
        setParameterValue (parameterName (i), program->values[(size_t) i]);
    // Storing the item id lets refreshFromParameters recover the bank and the entry from the
    // parameter alone.
    setParameterValue (factoryPresetName, itemId);
}

void TC_M5000::sendKnobFromParameter (int control)
{
    auto& knob = *knobs[(size_t) control];
    const int value = getParameterValue (parameterName (control));
    // Refused while the link is down: the knob's mark sends it at a later tick.
    knob.setChanged (! sendParameter (knob.getParameterNumber(), value));
    // Without a notification sliderValueChanged does not run, so an accepted value is not marked
    // for a second sending.
    knob.setValue (value, juce::dontSendNotification);
    // A silent setValue skips this call, and the text under the knob would keep the old value.
    knob.valueChanged();
}

void TC_M5000::refreshFromParameters()
{
    const int v = getParameterValue (factoryPresetName);
    // The stored id is the source here and overwrites both members, so a restored state selects
    // its program too.
    currentBank = rkw::tcM5000BankOf (v);
    currentProgram = rkw::tcM5000EntryOf (v);
    updateDisplay();

    for (int i = 0; i < rkw::tcM5000FirstExtraControl; ++i)
        sendKnobFromParameter (i);
    // For a bank other than 0 and 1 the extra knobs keep their present visibility and are not
    // sent.
    if (currentBank != 0 && currentBank != 1)
        return;
    // Bank 1 shows and sends the extra controls; bank 0 hides them and sends nothing for them.
    const bool extras = currentBank == 1;
    for (int i = rkw::tcM5000FirstExtraControl; i < numControls; ++i)
    {
        knobs[(size_t) i]->setVisible (extras);
        if (extras)
            sendKnobFromParameter (i);
    }
}

void TC_M5000::updateDisplay()
{
    juce::String bankName, programName;
    // Without a matching program the names stay empty and the digits read 001.
    int number = 1;
    if (currentBank >= 0 && (size_t) currentBank < rkw::tcM5000Programs.size())
    {
        const auto& bank = rkw::tcM5000Programs[(size_t) currentBank];
        bankName = bank.name;
        if (currentProgram >= 0 && (size_t) currentProgram < bank.programs.size())
        {
            programName = bank.programs[(size_t) currentProgram].name;
            number = bank.programs[(size_t) currentProgram].number;
        }
    }
    programButton.setButtonText ("Alg: " + bankName + " Prog: " + programName);
    log ("set M5000 preset to " + bankName + programName);

    // Each decimal place picks one frame past the strip's "0": 245 gives 5 + 16 = 21 for the
    // units, 20 for the tens and 18 for the hundreds. From 1000 upwards just the last three digits
    // show.
    showFrame (digitUnits, number % 10 + firstDigitFrame);
    showFrame (digitTens, (number / 10) % 10 + firstDigitFrame);
    showFrame (digitHundreds, (number / 100) % 10 + firstDigitFrame);
}

void TC_M5000::buttonClicked (juce::Button* button)
{
    if (button == &programButton)
    {
        // The menu returns at once and answers later, when the panel may be gone; the safe pointer
        // then turns null and the answer is dropped.
        buildProgramMenu().showMenuAsync (juce::PopupMenu::Options(),
                                          [safe = juce::Component::SafePointer<TC_M5000> (this)] (int id) {
                                              if (safe != nullptr)
                                                  safe->programChosen (id);
                                          });
    }
    EquipComp::buttonClicked (button);
}

juce::PopupMenu TC_M5000::buildProgramMenu() const
{
    juce::PopupMenu menu;
    for (size_t b = 0; b < rkw::tcM5000Programs.size(); ++b)
    {
        const auto& bank = rkw::tcM5000Programs[b];
        juce::PopupMenu items;
        // The first bank's entry 0 is a placeholder whose id would read as a
        // dismissed menu; every other entry, the second bank's first one
        // included, is a whole program and is offered.
        for (size_t k = b == 0 ? 1 : 0; k < bank.programs.size(); ++k)
        {
            const juce::String name (bank.programs[k].name);
            // The id packs bank and entry together, and programChosen unpacks it again with
            // tcM5000BankOf and tcM5000EntryOf.
            items.addItem (rkw::tcM5000ItemId ((int) b, (int) k), bank.name.empty() ? name : juce::String (bank.name) + name);
        }
        menu.addSubMenu (bank.name, items);
    }
    return menu;
}

void TC_M5000::programChosen (int itemId)
{
    // A dismissed menu (0) and an unknown id both end here, with the selection and the parameters
    // unchanged.
    const auto* program = itemId != 0 ? rkw::tcM5000ProgramFor (itemId) : nullptr;
    if (program == nullptr)
    {
        updateDisplay();
        return;
    }
    // These two must change before applyProgram, which finds the program through them;
    // refreshFromParameters then sends what was written.
    currentBank = rkw::tcM5000BankOf (itemId);
    currentProgram = rkw::tcM5000EntryOf (itemId);
    applyProgram (itemId);
    refreshFromParameters();
    // After the parameter messages; refused, it follows them at a later tick.
    programPending = ! sendProgram (program->number);
    // Read only while programPending is set. An accepted program also clears that flag, which
    // cancels an older number still waiting.
    pendingProgramNumber = program->number;
}
