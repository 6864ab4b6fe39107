#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "engine/PreferenceStore.h"

TEST(PreferenceStore, FreshStoreReadsDefaultsAndKeepsWrites) {
    TestDataFolder data;
    auto& store = data.store();
    EXPECT_EQ(store.getInt("coinSave"), 0);
    EXPECT_EQ(store.getString("CarData"), "");
    EXPECT_FALSE(store.hasKey("coinSave"));
    store.setInt("coinSave", 42);
    store.setString("CarData", "{\"a\":1}");
    EXPECT_EQ(store.getInt("coinSave"), 42);
    EXPECT_EQ(store.getString("CarData"), "{\"a\":1}");
    EXPECT_TRUE(store.hasKey("coinSave"));
}
