#include "tests/core/PbLuaFixture.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/TempDir.h"

namespace core::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

using reelhost::test::TempDir;

// An importer of its own whose only mapping is the given folder; its constructor line is swallowed.
std::unique_ptr<ProtoImporter> ImporterOver(const std::string& folder) {
    CaptureStdout();
    auto importer = std::make_unique<ProtoImporter>();
    GetCapturedStdout();
    importer->ClearMappings();
    importer->MapPath("", folder);
    return importer;
}

bool ImportText(ProtoImporter& importer, const std::string& name, const std::string& text) {
    return importer.ImportByData(name, text.data(), static_cast<int32_t>(text.size()));
}

TEST(ProtoImporter, RootMappingComesFromProtoPath) {
    TempDir dir;
    dir.Write("root.proto", "syntax = 'proto3'; message Root { int32 x = 1; }");
    ::setenv("PROTO_PATH", dir.str().c_str(), 1);
    CaptureStdout();
    ProtoImporter importer;
    EXPECT_EQ(GetCapturedStdout(), "[ProtoImporter] protopath:" + dir.str() + "\n");
    ::unsetenv("PROTO_PATH");
    EXPECT_EQ(importer.Sources().MappingCount(), 1u);
    EXPECT_TRUE(importer.Import("root.proto"));
    EXPECT_NE(importer.NewMessage("Root"), nullptr);

    CaptureStdout();
    ProtoImporter unset;
    EXPECT_EQ(GetCapturedStdout(), "[ProtoImporter] protopath:\n");
    EXPECT_EQ(unset.Sources().MappingCount(), 1u);
}

// A run of the host hands its own root to the process-wide importer: the schemas and mappings of
// the run before are gone, and PROTO_PATH is not consulted.
TEST(ProtoImporter, EachRunStartsFromItsOwnRootWithNoEarlierSchemas) {
    TempDir first, second;
    first.Write("game.proto", "syntax = 'proto3'; message FirstGame { int32 x = 1; }");
    second.Write("game.proto", "syntax = 'proto3'; message SecondGame { int32 x = 1; }");
    ::setenv("PROTO_PATH", first.str().c_str(), 1);
    CaptureStdout();
    ProtoImporter& importer = ProtoImporter::BeginRun(first.str());
    GetCapturedStdout();
    ASSERT_TRUE(importer.Import("game.proto"));
    importer.MapPath("extra/", first.str());
    ASSERT_NE(importer.NewMessage("FirstGame"), nullptr);

    CaptureStdout();
    EXPECT_EQ(&ProtoImporter::BeginRun(second.str()), &importer);
    EXPECT_EQ(GetCapturedStdout(), "[ProtoImporter] protopath:" + second.str() + "\n");
    ::unsetenv("PROTO_PATH");
    EXPECT_EQ(importer.Sources().MappingCount(), 1u) << "the earlier run's mapping is gone";
    EXPECT_EQ(importer.NewMessage("FirstGame"), nullptr) << "the earlier run's schema is gone";
    EXPECT_TRUE(importer.Import("game.proto"));
    EXPECT_NE(importer.NewMessage("SecondGame"), nullptr);
    EXPECT_EQ(&ProtoImporter::Instance(), &importer);
}

TEST(ProtoImporter, FirstSchemaUnderANameWins) {
    TempDir dir;
    dir.Write("same.proto", "syntax = 'proto3'; message OnDisk { int32 x = 1; }");
    auto importer = ImporterOver(dir.str());
    EXPECT_TRUE(ImportText(*importer, "same.proto", "syntax = 'proto3'; message First { int32 x = 1; }"));
    EXPECT_TRUE(ImportText(*importer, "same.proto", "syntax = 'proto3'; message Second { int32 x = 1; }"));
    EXPECT_TRUE(importer->Import("same.proto"));
    EXPECT_NE(importer->NewMessage("First"), nullptr);
    EXPECT_EQ(importer->NewMessage("Second"), nullptr);
    EXPECT_EQ(importer->NewMessage("OnDisk"), nullptr) << "the buffer is used in place of the disk file";
}

TEST(ProtoImporter, ImportByDataFindsItsImportsOnDisk) {
    TempDir dir;
    dir.Write("dep/common.proto", "syntax = 'proto3'; package dep; message D { int32 x = 1; }");
    auto importer = ImporterOver(dir.str());
    EXPECT_TRUE(ImportText(*importer, "top.proto",
                           "syntax = 'proto3'; import 'dep/common.proto'; message T { dep.D d = 1; }"));
    auto message = importer->NewMessage("T");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetDescriptor()->field(0)->message_type()->full_name(), "dep.D");
}

TEST(ProtoImporter, MissingImportFailsAndIsReported) {
    TempDir dir;
    auto importer = ImporterOver(dir.str());
    CaptureStderr();
    EXPECT_FALSE(ImportText(*importer, "a.proto",
                            "syntax = 'proto3';\nimport 'missing.proto';\nmessage A { int32 x = 1; }"));
    const std::string err = GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("OpenDiskFile-> open file " + dir.str() + "/missing.proto failed"));
    EXPECT_THAT(err, HasSubstr("missing.proto:-1:0:File not found.\n"));
    EXPECT_THAT(err, HasSubstr("a.proto:1:0:Import \"missing.proto\" was not found or had errors.\n"));
    EXPECT_THAT(err, HasSubstr("import (a.proto) file descriptor by data error\n"));
    EXPECT_EQ(importer->NewMessage("A"), nullptr) << "nothing of the failed file enters the pool";
}

TEST(ProtoImporter, ParseAndBuildErrorsCarryLineAndColumn) {
    TempDir dir;
    dir.Write("syntax.proto", "syntax = 'proto3';\nmessage A { int32 x = ; }\n");
    dir.Write("build.proto", "syntax = 'proto3';\nmessage B {\n  Nope n = 1;\n}\n");
    auto importer = ImporterOver(dir.str());
    CaptureStderr();
    EXPECT_FALSE(importer->Import("syntax.proto"));
    EXPECT_EQ(GetCapturedStderr(), "syntax.proto:1:22:Expected field number.\n"
                                   "import (syntax.proto) file descriptor error\n");
    CaptureStderr();
    EXPECT_FALSE(importer->Import("build.proto"));
    EXPECT_EQ(GetCapturedStderr(), "build.proto:2:2:\"Nope\" is not defined.\n"
                                   "import (build.proto) file descriptor error\n");
    EXPECT_EQ(importer->NewMessage("A"), nullptr);
    EXPECT_EQ(importer->NewMessage("B"), nullptr);
}

TEST(ProtoImporter, CleanThenFileImportFailsUntilMappedAgain) {
    TempDir dir;
    dir.Write("a.proto", "syntax = 'proto3'; message A { int32 x = 1; }");
    auto importer = ImporterOver(dir.str());
    ASSERT_TRUE(importer->Import("a.proto"));
    importer->Clean();
    importer->ClearMappings();
    EXPECT_EQ(importer->NewMessage("A"), nullptr);
    EXPECT_EQ(importer->Sources().MappingCount(), 0u);

    CaptureStderr();
    EXPECT_FALSE(importer->Import("a.proto"));
    EXPECT_EQ(GetCapturedStderr(), "a.proto:-1:0:File not found.\nimport (a.proto) file descriptor error\n");
    EXPECT_TRUE(ImportText(*importer, "b.proto", "syntax = 'proto3'; message B { int32 x = 1; }"));
    importer->MapPath("", dir.str());
    EXPECT_TRUE(importer->Import("a.proto"));
    EXPECT_NE(importer->NewMessage("A"), nullptr);
}

TEST(ProtoImporter, NonCanonicalNamesAreRefusedWithoutTouchingTheDisk) {
    TempDir dir;
    dir.Write("a.proto", "syntax = 'proto3'; message A {}");
    auto importer = ImporterOver(dir.str() + "/sub");
    for (const std::string name : {"../a.proto", "sub/../a.proto", "./a.proto", "x//a.proto", "x\\a.proto"}) {
        CaptureStderr();
        EXPECT_FALSE(importer->Import(name));
        EXPECT_EQ(GetCapturedStderr(),
                  name + ":-1:0:Backslashes, consecutive slashes, \".\", or \"..\" are not allowed in the virtual path\n"
                         "import (" + name + ") file descriptor error\n");
    }
}

TEST(ProtoImporter, MappingsAreTriedInOrderWithTheirDiagnostics) {
    TempDir first;
    TempDir second;
    second.Write("x.proto", "syntax = 'proto3'; message X {}");
    auto importer = ImporterOver(first.str());
    importer->ClearMappings();
    importer->MapPath("other", first.str());
    importer->MapPath("proto", second.str());
    CaptureStderr();
    EXPECT_TRUE(importer->Import("proto/x.proto"));
    EXPECT_EQ(GetCapturedStderr(), "Apply Mapping for file :proto/x.proto failed\n");

    second.Write("y.proto", "syntax = 'proto3'; message Y {}");
    importer->ClearMappings();
    importer->MapPath("", first.str());
    importer->MapPath("", second.str() + "/./");
    CaptureStderr();
    EXPECT_TRUE(importer->Import("y.proto"));
    EXPECT_EQ(GetCapturedStderr(), "OpenDiskFile-> open file " + first.str() + "/y.proto failed\n");
}

TEST(ProtoImporter, AFolderIsNotASchemaFile) {
    TempDir dir;
    fs::create_directories(dir.path / "folder.proto");
    auto importer = ImporterOver(dir.str());
    CaptureStderr();
    EXPECT_FALSE(importer->Import("folder.proto"));
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("folder.proto:-1:0:File not found.\n"));
}

TEST(ProtoImporter, AFailedNameIsRetriedOnTheNextLookup) {
    TempDir dir;
    auto importer = ImporterOver(dir.str());
    CaptureStderr();
    EXPECT_FALSE(importer->Import("late.proto"));
    GetCapturedStderr();
    dir.Write("late.proto", "syntax = 'proto3'; message Late {}");
    EXPECT_TRUE(importer->Import("late.proto"));
}

TEST(ProtoImporter, BadBuffersFailCleanly) {
    TempDir dir;
    auto importer = ImporterOver(dir.str());
    CaptureStderr();
    EXPECT_FALSE(importer->ImportByData("neg.proto", "x", -1));
    EXPECT_FALSE(importer->ImportByData("null.proto", nullptr, 4));
    EXPECT_FALSE(ImportText(*importer, "self.proto", "syntax = 'proto3'; import 'self.proto';"));
    EXPECT_FALSE(ImportText(*importer, "junk.proto", std::string("\0\xff{{", 4)));
    const std::string err = GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("import (neg.proto) file descriptor by data error\n"));
    EXPECT_THAT(err, HasSubstr("import (null.proto) file descriptor by data error\n"));
    EXPECT_THAT(err, HasSubstr("self.proto:0:19:File recursively imports itself: self.proto -> self.proto\n"));
    EXPECT_THAT(err, HasSubstr("import (junk.proto) file descriptor by data error\n"));
    EXPECT_TRUE(importer->ImportByData("empty.proto", nullptr, 0)) << "an empty file is a valid schema";
}

TEST(ProtoImporter, MessagesOutliveACleanButAreNoLongerCurrent) {
    TempDir dir;
    auto importer = ImporterOver(dir.str());
    ASSERT_TRUE(ImportText(*importer, "m.proto", "syntax = 'proto3'; message M { string s = 1; repeated M kids = 2; }"));
    std::shared_ptr<google::protobuf::Message> message = importer->NewMessage("M");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(importer->IsCurrent(*message));
    importer->Clean();
    EXPECT_FALSE(importer->IsCurrent(*message));
    EXPECT_EQ(importer->Pool().FindMessageTypeByName("M"), nullptr);
    // The forgotten schemas stay alive for the message: using and deleting it is still sound.
    const auto* reflection = message->GetReflection();
    reflection->SetString(message.get(), message->GetDescriptor()->field(0), "kept");
    reflection->AddMessage(message.get(), message->GetDescriptor()->field(1));
    EXPECT_EQ(message->DebugString(), "s: \"kept\"\nkids {\n}\n");
    message.reset();
}

TEST(ProtoImporter, ATypeMadeBeforeACleanIsMadeFromTheNewSchemaAfterIt) {
    TempDir dir;
    auto importer = ImporterOver(dir.str());
    ASSERT_TRUE(ImportText(*importer, "a.proto", "syntax = 'proto3'; message T { int32 old_field = 1; }"));
    ASSERT_NE(importer->NewMessage("T"), nullptr);
    ASSERT_NE(importer->NewMessage(std::string_view("T\0ignored", 1)), nullptr);
    EXPECT_EQ(importer->NewMessage("U"), nullptr);
    importer->Clean();
    EXPECT_EQ(importer->NewMessage("T"), nullptr) << "the type was forgotten";
    ASSERT_TRUE(ImportText(*importer, "b.proto", "syntax = 'proto3'; message T { string new_field = 1; } message U {}"));
    auto message = importer->NewMessage("T");
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(importer->IsCurrent(*message));
    EXPECT_EQ(message->GetDescriptor()->field(0)->name(), "new_field");
    EXPECT_NE(importer->NewMessage("U"), nullptr) << "a type missing before is found once imported";
}

// ---- through the module's entry points --------------------------------------------------------

TEST_F(PbLuaTest, EntryPointsImportIntoTheModulesImporter) {
    const std::string text = "syntax = 'proto3'; package fresh; message F { int32 x = 1; }";
    pb_import_data("fresh.proto", text.data(), static_cast<int32_t>(text.size()));
    EXPECT_EQ(Eval("local f = pb.new('fresh.F') f.x = 2 return f.x"), "2");

    ASSERT_EQ(Run("pb.cleanProto()"), "");
    CaptureStderr();
    pb_import_file("types.proto");
    EXPECT_EQ(GetCapturedStderr(), "types.proto:-1:0:File not found.\nimport (types.proto) file descriptor error\n");
    CaptureStderr();
    pb_import_data("bad.proto", "message {", 9);
    pb_import_file(nullptr);
    pb_import_data(nullptr, nullptr, 0);
    EXPECT_THAT(GetCapturedStderr(), HasSubstr("import (bad.proto) file descriptor by data error\n"));

    lua_pushstring(L, FixtureDir().c_str());
    lua_setglobal(L, "fixtures");
    ASSERT_EQ(Run("pb.mapPath('', fixtures)"), "");
    pb_import_file("types.proto");
    EXPECT_EQ(Eval("local m = pb.new('test.AllTypes') m.stamp.seconds = 3 return m.stamp.seconds"), "3");
    EXPECT_EQ(Eval("return pb.new('fresh.F') == nil"), "true");
}

} // namespace
} // namespace core::testing
