/*
 * Exercises load_add_on, get_image_symbol and unload_add_on against a small add-on that counts
 * calls to its one function. The running count is the main instrument: a first answer of 42 shows
 * a freshly loaded image, a higher one shows state kept from earlier calls. Tests that need an
 * add-on somewhere unusual copy the built one into a temporary directory. The last test runs this
 * same executable again as a child, because the search path has to be in the environment before
 * the process starts.
 */
#include <image.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* kAddOnName = "test-add-on";

typedef int32 (*AnswerFunction)();


std::string
BuiltAddOnPath()
{
	return std::string(RAYDRIFT_BINARY_DIR) + "/bin/add-ons/" + kAddOnName;
}


// A copy of the test add-on in a directory of its own, under a leaf name
// that exists nowhere else.
class StrayAddOn {
public:
	// Copies the built add-on at once, so a missing build output ends the constructor with a
	// filesystem exception.
	StrayAddOn(const char* leaf)
	{
		// A writable array, because mkdtemp replaces the six X characters in place.
		char pattern[] = "/tmp/raydrift-image-test-XXXXXX";
		fDirectory = mkdtemp(pattern);
		fLeaf = leaf;
		// Path() reads both fields, so they have to be set before this copy.
		std::filesystem::copy_file(BuiltAddOnPath(), Path());
	}

	~StrayAddOn()
	{
		std::filesystem::remove_all(fDirectory);
	}

	std::string Directory() const
	{
		return fDirectory;
	}
	std::string Path() const
	{
		return fDirectory + "/" + fLeaf;
	}

private:
	std::string fDirectory;
	std::string fLeaf;
};


// Looks the function up anew for each call and returns what it gives: 42 plus the number of
// earlier calls on that loaded image. A failed lookup gives -1, which no expectation here accepts.
int32
CallAnswer(image_id image)
{
	void* location = nullptr;
	if (get_image_symbol(image, "test_add_on_answer", B_SYMBOL_TYPE_TEXT,
			&location)
		!= B_OK)
		return -1;
	return reinterpret_cast<AnswerFunction>(location)();
}

} // namespace


TEST(ImageTest, LoadsByLeafNameBesideTheExecutable)
{
	image_id image = load_add_on(kAddOnName);
	ASSERT_GT(image, 0);
	EXPECT_EQ(CallAnswer(image), 42);
	EXPECT_EQ(CallAnswer(image), 43);

	void* location = nullptr;
	ASSERT_EQ(get_image_symbol(image, "test_add_on_uses", B_SYMBOL_TYPE_DATA,
				  &location),
		B_OK);
	// The two calls above each raised the counter by one, from 0 to 2.
	EXPECT_EQ(*static_cast<int32*>(location), 2);
	ASSERT_EQ(get_image_symbol(image, "test_add_on_uses", B_SYMBOL_TYPE_ANY,
				  &location),
		B_OK);

	EXPECT_EQ(unload_add_on(image), B_OK);
}


TEST(ImageTest, SymbolLookupFailuresLeaveTheLocationAlone)
{
	image_id image = load_add_on(kAddOnName);
	ASSERT_GT(image, 0);

	// Each row breaks one thing: the name, the symbol type, the defining library or the image id.
	// The two rows that swap TEXT and DATA name symbols that do exist, so only the type check can
	// turn them down.
	struct {
		image_id image;
		const char* name;
		int32 type;
		status_t expected;
	} cases[] = {
		{image, "no_such_symbol", B_SYMBOL_TYPE_ANY, B_MISSING_SYMBOL},
		{image, "test_add_on_answer", B_SYMBOL_TYPE_DATA, B_MISSING_SYMBOL},
		{image, "test_add_on_uses", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
		// Defined by a library the add-on uses, not by the add-on.
		{image, "malloc", B_SYMBOL_TYPE_ANY, B_MISSING_SYMBOL},
		{image, nullptr, B_SYMBOL_TYPE_ANY, B_BAD_VALUE},
		{image, "test_add_on_answer", 0x40, B_BAD_VALUE},
		{B_ERROR, "test_add_on_answer", B_SYMBOL_TYPE_ANY, B_BAD_IMAGE_ID},
		{image + 1000, "test_add_on_answer", B_SYMBOL_TYPE_ANY, B_BAD_IMAGE_ID},
	};
	for (const auto& c : cases) {
		int marker;
		// Points at a local variable, so that even a null written on failure would show as a
		// change.
		void* location = &marker;
		EXPECT_EQ(get_image_symbol(c.image, c.name, c.type, &location),
			c.expected)
			<< (c.name != nullptr ? c.name : "(null)") << " type " << c.type;
		EXPECT_EQ(location, &marker);
	}
	EXPECT_EQ(get_image_symbol(image, "test_add_on_answer", B_SYMBOL_TYPE_ANY,
				  nullptr),
		B_BAD_VALUE);

	EXPECT_EQ(unload_add_on(image), B_OK);
}


TEST(ImageTest, UnloadTwiceFailsAndReloadGivesAFreshImage)
{
	image_id first = load_add_on(kAddOnName);
	ASSERT_GT(first, 0);
	EXPECT_EQ(CallAnswer(first), 42);
	ASSERT_EQ(unload_add_on(first), B_OK);

	EXPECT_EQ(unload_add_on(first), B_BAD_IMAGE_ID);
	EXPECT_EQ(unload_add_on(B_ERROR), B_BAD_IMAGE_ID);
	void* location = nullptr;
	EXPECT_EQ(get_image_symbol(first, "test_add_on_answer", B_SYMBOL_TYPE_ANY,
				  &location),
		B_BAD_IMAGE_ID);

	image_id second = load_add_on(kAddOnName);
	ASSERT_GT(second, 0);
	// An id is not handed out again after its unload, so a stale one cannot reach the newer image.
	EXPECT_NE(second, first);
	// A fresh copy of the image: its variable starts over.
	EXPECT_EQ(CallAnswer(second), 42);

	// Two loads at once are two ids on the same image; each unloads once.
	image_id third = load_add_on(kAddOnName);
	ASSERT_GT(third, 0);
	EXPECT_NE(third, second);
	// The call through the second id made the counter 1, so this gives 43. After the second id is
	// unloaded the next call gives 44: the image and its variable stay while one id is left.
	EXPECT_EQ(CallAnswer(third), 43);
	EXPECT_EQ(unload_add_on(second), B_OK);
	EXPECT_EQ(CallAnswer(third), 44);
	EXPECT_EQ(unload_add_on(third), B_OK);
	EXPECT_EQ(unload_add_on(second), B_BAD_IMAGE_ID);
}


TEST(ImageTest, NamesWithASlashArePaths)
{
	image_id image = load_add_on(BuiltAddOnPath().c_str());
	ASSERT_GT(image, 0);
	EXPECT_EQ(CallAnswer(image), 42);
	EXPECT_EQ(unload_add_on(image), B_OK);

	StrayAddOn stray("stray-add-on");
	image = load_add_on(stray.Path().c_str());
	ASSERT_GT(image, 0);
	EXPECT_EQ(unload_add_on(image), B_OK);
}


TEST(ImageTest, UnloadableNamesGiveBError)
{
	StrayAddOn stray("not-an-add-on");
	// Opening for writing empties the copied add-on, leaving a file that exists but is no loadable
	// image.
	FILE* file = fopen(stray.Path().c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("not an ELF file\n", file);
	fclose(file);

	const std::string paths[] = {
		"",
		"no-such-add-on",
		"/nonexistent/add-on",
		stray.Path(),
		stray.Directory(),
		"add-ons",
		"..",
	};
	for (const std::string& path : paths)
		EXPECT_EQ(load_add_on(path.c_str()), B_ERROR) << path;
	EXPECT_EQ(load_add_on(nullptr), B_ERROR);
}


TEST(ImageTest, LeafNamesAreNotSearchedInTheCurrentDirectory)
{
	StrayAddOn stray("cwd-only-add-on");
	char previous[PATH_MAX];
	ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
	ASSERT_EQ(chdir(stray.Directory().c_str()), 0);

	image_id image = load_add_on("cwd-only-add-on");
	// Shows that the copy itself can be loaded, so the failure by leaf name comes from the search
	// and not from the file.
	image_id byPath = load_add_on("./cwd-only-add-on");
	// The current directory belongs to the whole process. It is put back before the checks and
	// before the stray directory is deleted.
	ASSERT_EQ(chdir(previous), 0);

	EXPECT_EQ(image, B_ERROR);
	// With a slash it is a path, relative ones included.
	EXPECT_GT(byPath, 0);
	if (byPath > 0)
		unload_add_on(byPath);
}


// Run in a child process whose environment names the stray directory (the
// dynamic loader reads its search path once, at start-up).
TEST(ImageTest, DISABLED_LoadEnvOnlyAddOn)
{
	EXPECT_EQ(load_add_on("env-only-add-on"), B_ERROR);
}


TEST(ImageTest, LeafNamesAreNotSearchedWhereTheEnvironmentSays)
{
	StrayAddOn stray("env-only-add-on");
	std::string libraryPath = "LD_LIBRARY_PATH=" + stray.Directory();
	std::string addOnPath = "ADDON_PATH=" + stray.Directory();
	std::string libraryAddOnPath = "LIBRARY_PATH=" + stray.Directory();
	// This is the child's whole environment; nothing is inherited from the parent.
	char* environment[] = {libraryPath.data(), addOnPath.data(),
		libraryAddOnPath.data(), nullptr};

	char self[PATH_MAX];
	// readlink adds no terminating zero, so one byte is kept free for it.
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	ASSERT_GT(length, 0);
	self[length] = '\0';
	char filter[] = "--gtest_filter=ImageTest.DISABLED_LoadEnvOnlyAddOn";
	// Without this flag the child would skip the test because of its DISABLED_ prefix, and would
	// pass without trying the load.
	char alsoDisabled[] = "--gtest_also_run_disabled_tests";
	char* arguments[] = {self, filter, alsoDisabled, nullptr};

	pid_t child;
	ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, arguments,
				  environment),
		0);
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the child found the add-on";
}
