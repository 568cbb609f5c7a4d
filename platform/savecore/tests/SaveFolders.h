// Test fixture: game data ("~", read-only) and a user folder ("@", writable) in a scratch folder, with
// every log line captured.
#pragma once

#include "TestSupport/LogCapture.h"
#include "TestSupport/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

class SaveFolders : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Mounts the folders again, the user folder writable or not.
    void Remount(bool userWritable);
    void WriteGameFile(const std::string& path, const std::string& contents) const;
    // The native path of a file of the user folder.
    std::string UserPath(const std::string& path) const { return m_Folder.Path() + "/user/" + path; }

    TestSupport::ScratchFolder m_Folder;
    TestSupport::LogCapture m_Log;
};
