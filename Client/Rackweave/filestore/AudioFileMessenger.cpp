/*
 * Wraps one transfer's commands and data blocks in envelopes carrying its id and pushes them to
 * the Sender, with blockOutput() as the callback entry that recovers the messenger from an opaque
 * pointer.
 */
#include "AudioFileMessenger.h"

#include "Envelope.h"
#include "LogText.h"
#include "Sender.h"

#include <exception>

namespace rkw
{
AudioFileMessenger::AudioFileMessenger (int id, Sender* s, const juce::String& name)
    : transferId (id),
      sender (s),
      logName (name)
{
}

void AudioFileMessenger::sendCmd (int cmd, const juce::String& name, juce::int64 numSamples, juce::int64 timeReference)
{
    auto envelope = makeEnvelope (ClientAudio::msg_base::AUDIO_FILE_CMD);
    auto* body = envelope->mutable_audio_file_cmd();
    body->set_id (transferId);
    body->set_file_name (name.toStdString());
    body->set_cmd (static_cast<ClientAudio::msg_audio_file_cmd::cmd_e> (cmd));
    body->set_num_samples (numSamples);
    body->set_time_reference (timeReference);
    if (sender != nullptr)
        sender->push (envelope);
}

void AudioFileMessenger::sendData (const void* bytes, int count)
{
    auto envelope = makeEnvelope (ClientAudio::msg_base::AUDIO_FILE_DATA);
    auto* body = envelope->mutable_audio_file_data();
    body->set_id (transferId);
    // The count must not be negative, as the cast would turn it into a huge size.
    body->set_data (bytes, (size_t) count);
    if (sender != nullptr)
        sender->push (envelope);
    bytesSent += count;
}

int AudioFileMessenger::blockOutput (void* id, void* data, std::int32_t count)
{
    auto* self = static_cast<AudioFileMessenger*> (id);
    try
    {
        self->sendData (data, count);
    }
    catch (const std::exception& e)
    {
        // exchange() returns the previous flag, so only the first failure is logged, while later
        // blocks are still tried. Standard exceptions stop here and do not reach the caller.
        if (! self->sendFailed.exchange (true))
            juce::Logger::writeToLog (" ERROR, " + self->logName + ", id: " + juce::String (self->transferId) + ", " + LogText::ofException (e));
    }
    return 1;
}
}
