/*
 * Tests the host functions: libraryFolder, dictionaryFolder with and without
 * QUERYMEND_DICTIONARIES, and the registry of classes by identifier.
 */
#include "platform/host.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text.h"

namespace qm::host {
namespace {

TEST(Host, LibraryFolderIsAnAbsoluteFolder) {
  const std::u16string folder = libraryFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), u'/');
  EXPECT_EQ(folder.back(), u'/');
}

TEST(Host, DictionaryFolderFromTheEnvironment) {
  ::setenv("QUERYMEND_DICTIONARIES", "/srv/dicts", 1);
  EXPECT_EQ(dictionaryFolder(), u"/srv/dicts/");
  ::setenv("QUERYMEND_DICTIONARIES", "/srv/dicts/", 1);
  EXPECT_EQ(dictionaryFolder(), u"/srv/dicts/");
  // A doubled "/" would read to the loaders as the start of an absolute path.
  ::setenv("QUERYMEND_DICTIONARIES", "//srv///dicts//", 1);
  EXPECT_EQ(dictionaryFolder(), u"/srv/dicts/");
  ::unsetenv("QUERYMEND_DICTIONARIES");
  // With the variable unset, the result depends on whether a Dictionaries folder sits beside the
  // library, so either fallback is accepted.
  const std::u16string fallback = dictionaryFolder();
  EXPECT_EQ(fallback.back(), u'/');
  EXPECT_TRUE(fallback == libraryFolder() + u"Dictionaries/" || text::endsWith(fallback, u"/querymend/Dictionaries/"))
      << text::toUtf8(fallback);
}

TEST(Host, RegistryCreatesByIdentifier) {
  int made = 0;
  registerClass(u"Test.Thing", [&made] {
    ++made;
    return std::make_shared<int>(42);
  });
  const auto object = createObject(u"test.THING");  // identifiers ignore case
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(*static_cast<int*>(object.get()), 42);
  // The factory runs on each createObject call, not at registration.
  EXPECT_EQ(made, 1);
  EXPECT_EQ(createObject(u"Test.Unknown"), nullptr);
  // A null factory can be registered; createObject then returns nullptr instead of calling it.
  registerClass(u"Test.Empty", nullptr);
  EXPECT_EQ(createObject(u"Test.Empty"), nullptr);
}

}  // namespace
}  // namespace qm::host
