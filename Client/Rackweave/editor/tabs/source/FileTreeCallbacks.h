#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Everything a user does in the server file tree leaves through these; the
// owner binds them. An unbound member makes its action do nothing.
struct FileTreeCallbacks
{
    using String = juce::String;

    std::function<void (const String& sourcePath, const String& destinationFolderPath)> onMove;
    std::function<void (const String& path)> onDelete;
    std::function<void (const String& path, const String& newName)> onRename;
    std::function<void (juce::TreeViewItem* item)> onStartRename;
    std::function<void (const String& localFilePath, const String& serverFolderPath)> onUploadFile;
    std::function<void (const String& parentFolderPath, const String& name)> onNewFolder;
    std::function<void (const String& path)> onDownload;
    std::function<void (const String& path, bool altDown)> onDoubleClick;
    std::function<void (const String& path)> onDuplicate;
    std::function<bool (const String& path)> isInUse;
    std::function<void (const String& folderPath)> onUploadInto;
    std::function<void (const String& path)> onCancelUpload;
    std::function<void (const std::vector<String>& paths)> onDeleteMany;
    std::function<void (const std::vector<String>& paths)> onDownloadMany;
};
