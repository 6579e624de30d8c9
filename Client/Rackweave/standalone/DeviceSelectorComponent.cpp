/*
 * Lets the user pick a device type and keeps one settings panel for the type in use. A choice in
 * the type box goes to the device manager first; updateAllControls() then reads the manager's
 * state back, replaces the panel if the type name has changed and lays everything out. Change
 * messages from the manager take the same path, so changes made elsewhere show up too. The
 * component sets its own height from its content.
 */
#include "DeviceSelectorComponent.h"

DeviceSelectorComponent::DeviceSelectorComponent (juce::AudioDeviceManager& manager, int maxOutputChannels,
                                                  bool offerInputDevice)
    : deviceManager (manager)
{
    // The panel keeps its own copy of setup, so these fields must be filled before
    // updateAllControls() creates it.
    setup.manager = &deviceManager;
    setup.minNumInputChannels = 0;
    setup.maxNumInputChannels = 0;
    setup.minNumOutputChannels = 2;
    setup.maxNumOutputChannels = maxOutputChannels;
    setup.useStereoPairs = true;
    setup.offerInputDevice = offerInputDevice;

    const auto& types = deviceManager.getAvailableDeviceTypes();
    if (types.size() > 1)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();
        // Ids start at 1 because a combo box uses 0 for no selection; readers subtract 1 to get
        // the type's index.
        for (int i = 0; i < types.size(); ++i)
            deviceTypeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);
        addAndMakeVisible (*deviceTypeBox);
        deviceTypeBox->onChange = [this] { updateDeviceType(); };

        deviceTypeLabel = std::make_unique<juce::Label> (juce::String(), juce::translate ("Audio device type:"));
        deviceTypeLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeLabel->attachToComponent (deviceTypeBox.get(), true);
    }

    deviceManager.addChangeListener (this);
    updateAllControls();
}

DeviceSelectorComponent::~DeviceSelectorComponent()
{
    deviceManager.removeChangeListener (this);
}

juce::String DeviceSelectorComponent::getNoDeviceString()
{
    return "<< " + juce::translate ("none") + " >>";
}

void DeviceSelectorComponent::updateDeviceType()
{
    if (deviceTypeBox == nullptr)
        return;
    if (auto* type = deviceManager.getAvailableDeviceTypes()[deviceTypeBox->getSelectedId() - 1])
    {
        deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);
        // The manager's change message arrives later; this switches the panel at once.
        updateAllControls();
    }
}

void DeviceSelectorComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void DeviceSelectorComponent::updateAllControls()
{
    // Setting the text also selects the matching id, which the index below relies on. A
    // notification here would lead back into updateDeviceType().
    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (deviceManager.getCurrentAudioDeviceType(), juce::dontSendNotification);

    if (panel == nullptr || panelTypeName != deviceManager.getCurrentAudioDeviceType())
    {
        panelTypeName = deviceManager.getCurrentAudioDeviceType();
        panel = nullptr;
        const int index = deviceTypeBox != nullptr ? deviceTypeBox->getSelectedId() - 1 : 0;
        if (auto* type = deviceManager.getAvailableDeviceTypes()[index])
        {
            panel = std::make_unique<AudioDeviceSettingsPanel> (*type, setup, itemHeight, *this);
            addAndMakeVisible (*panel);
        }
    }
    resized();
}

void DeviceSelectorComponent::resized()
{
    const int h = itemHeight;
    const int space = h / 4;
    juce::Rectangle<int> r (juce::roundToInt (getWidth() * 0.35), 15, juce::roundToInt (getWidth() * 0.6), 3000);

    if (deviceTypeBox != nullptr)
    {
        deviceTypeBox->setBounds (r.removeFromTop (h));
        r.removeFromTop (space * 3);
    }

    if (panel != nullptr)
    {
        // The panel's height is read only after its own layout has run.
        panel->resized();
        panel->setBounds (r.removeFromTop (panel->getHeight()).withX (0).withWidth (getWidth()));
        r.removeFromTop (space);
    }

    // Ends one row below the content. With a type box and a panel 200 high, the panel starts at 15
    // + 24 + 18 = 57, and the total is 57 + 200 + 6 + 24 = 287. Setting an unchanged size triggers
    // no new layout, so the recursion ends.
    setSize (getWidth(), r.getY() + juce::jmin (r.getHeight(), h));
}

void DeviceSelectorComponent::childBoundsChanged (juce::Component* child)
{
    if (child != nullptr && child == panel.get())
        resized();
}
