// The window tests' machine comes up as the program does: database open, knowledge base loaded,
// request worker running, skins found.
#include "UiWorld.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(UiWorldTest, ProgramComesUpOnAFreshDirectory) {
    uitest::UiWorld world;
    EXPECT_NE(world.App().m_database, nullptr);
    EXPECT_TRUE(world.App().RequestWorkerStarted());
    EXPECT_TRUE(std::filesystem::exists(std::string(QV_SOURCE_DIR) + "/skins/default/gallery.xml"));
    EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}
