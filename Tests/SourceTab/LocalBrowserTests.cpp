/*
 * Tests the browser for local audio files on real temporary folders. listFolder() or show() fills
 * the entries, openRow() walks into a folder or hands a file to the callback, and goUp() returns
 * to the parent. The short form of the home path is checked through a static function with made-up
 * paths, so it does not depend on the machine's own home folder.
 */
#include "LocalFileBrowserComp.h"

#include <gtest/gtest.h>

namespace
{
// createTempFile only picks an unused name, so the constructor has to create the folder. The
// destructor removes it with its content, also when an ASSERT leaves the test early.
struct TempDir
{
    juce::File dir = juce::File::createTempFile ("rkw-browser");
    TempDir() { dir.createDirectory(); }
    ~TempDir() { dir.deleteRecursively(); }
};

juce::StringArray names (const LocalFileBrowserComp& b)
{
    juce::StringArray out;
    for (auto& e : b.entries)
        out.add (juce::File (e).getFileName());
    return out;
}
}

TEST (LocalFileBrowser, ListsFoldersFirstThenWavAndAifFilesByName)
{
    TempDir t;
    for (auto* name : { "song.WAV", "take.aif", "mix.aiff", "notes.txt", ".hidden.wav", "Zeta.wav", "alpha.wav" })
        t.dir.getChildFile (name).replaceWithText ("x");
    t.dir.getChildFile ("Drums").createDirectory();
    t.dir.getChildFile (".cache").createDirectory();

    LocalFileBrowserComp browser;
    browser.listFolder (t.dir.getFullPathName());
    // Case is ignored in both the sorting and the extension check. The .aiff and .txt files and
    // the two hidden entries are left out.
    EXPECT_EQ (names (browser).joinIntoString (","), "Drums,alpha.wav,song.WAV,take.aif,Zeta.wav");

    // A double-click on a folder walks in; "<" comes back.
    browser.openRow (0);
    EXPECT_EQ (browser.currentFolder, t.dir.getChildFile ("Drums").getFullPathName());
    browser.goUp();
    EXPECT_EQ (browser.currentFolder, t.dir.getFullPathName());
    browser.listFolder ("/");
    browser.goUp();
    EXPECT_EQ (browser.currentFolder, "/") << "the root has no parent";
}

TEST (LocalFileBrowser, AChosenFileGoesToTheCallbackAndHidesThePanel)
{
    TempDir t;
    t.dir.getChildFile ("a.wav").replaceWithText ("x");
    LocalFileBrowserComp browser;
    browser.show (t.dir);
    EXPECT_TRUE (browser.isVisible());
    // The panel must stay open here; closing it would lose the choice with nobody told.
    browser.openRow (0);
    EXPECT_TRUE (browser.isVisible()) << "no callback: nothing happens";
    juce::String chosen;
    browser.onFileSelected = [&] (const juce::String& p) { chosen = p; };
    browser.openRow (0);
    EXPECT_EQ (chosen, t.dir.getChildFile ("a.wav").getFullPathName());
    EXPECT_FALSE (browser.isVisible());

    browser.show (t.dir.getChildFile ("missing"));
    // A folder that does not exist falls back to the user's home folder.
    EXPECT_EQ (browser.currentFolder, juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
}

// "~" stands for the home folder only as a whole path element.
TEST (LocalFileBrowser, HomeFolderShowsAsTildeOnlyAtASeparator)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // "/home/user2" begins with the home path but goes on without a separator, so it stays whole.
    // The comparison is case-sensitive.
    const Case cases[] = {
        { "/home/user", "~" },
        { "/home/user/Music", "~/Music" },
        { "/home/user/Music/Takes", "~/Music/Takes" },
        { "/home/user2", "/home/user2" },
        { "/home/user2/Music", "/home/user2/Music" },
        { "/home/use", "/home/use" },
        { "/srv/audio", "/srv/audio" },
        { "/home/User/Music", "/home/User/Music" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (LocalFileBrowserComp::shownPath (c.path, "/home/user"), c.shown) << c.path;
    // The home path is itself just the separator here, so the rest, "Music", starts directly after
    // it.
    EXPECT_EQ (LocalFileBrowserComp::shownPath ("/Music", "/"), "~/Music");
}
