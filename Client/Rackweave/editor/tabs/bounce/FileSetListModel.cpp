/*
 * Serves a list box with one row per entry of the files vector and leaves the drawing to
 * BounceRowPainter, called under the given tree lock.
 */
#include "FileSetListModel.h"

#include "BounceRowPainter.h"

FileSetListModel::FileSetListModel (const juce::CriticalSection& lock) : treeLock (lock)
{
}

int FileSetListModel::getNumRows()
{
    return (int) files.size();
}

void FileSetListModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= (int) files.size())
        return;
    const juce::ScopedLock sl (treeLock);
    BounceRowPainter::paintFileSetRow (g, files[(size_t) row], row, width, height, selected);
}
