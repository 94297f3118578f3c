// Scene data: every kind of field, references, templates, and broken files refused whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/content.hpp"
#include "platform/reflect.hpp"
#include "platform/scene.hpp"
#include "platform/settings.hpp"
#include "platform/ui.hpp"
#include "support/engine_fixture.hpp"

namespace fb {

// The values start at 1, so a zeroed or wrapped number is not taken for a valid mode by chance.
// The name table below gives the spellings scene data must use.
enum class ProbeMode { First = 1, Second = 2 };

// A plain record, not a component. LoaderProbe holds it both alone and in a list, so errors inside
// it carry a path such as steps[1].delay.
struct ProbeStep {
  float delay = 0;
  std::string name;
  FB_RECORD(ProbeStep)
  static void describe(RecordBuilder<ProbeStep>& t) { t.FB_FIELD(delay).FB_FIELD(name); }
};

}  // namespace fb

// Stands outside namespace fb, with the enum's full name. The names listed here are the ones an
// error offers, as in "one of First, Second".
FB_ENUM(fb::ProbeMode, FB_ENUM_VALUE(fb::ProbeMode, First), FB_ENUM_VALUE(fb::ProbeMode, Second))

namespace fb {

/// A component with one field of every kind scene data can set.
class LoaderProbe : public Component {
  FB_COMPONENT(LoaderProbe)
 public:
  int count = 0;
  // Narrower than int, so that the range check has to follow the field's own type: 255 loads and
  // 256 is refused, though both fit an int.
  std::uint8_t small = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  ProbeMode mode = ProbeMode::First;
  Vec3 offset{0, 0, 0};
  Color tint;
  // Four references, so that one component can be given each written form at once: paths, an "#id"
  // and others. They are Refs, which turn false once their object is destroyed.
  Ref<GameObject> target, self, byId, peer;
  std::vector<int> numbers;
  ProbeStep step;
  std::vector<ProbeStep> steps;
  std::shared_ptr<const ObjectTemplate> prefab;
  Event onPoke;
  // Left out of describe, so scene data cannot set it. It changes through Add and Bump alone,
  // which makes it a record of the calls an event made.
  int total = 0;
  void Add(int n) { total += n; }
  void Bump() { total += 100; }
  void Scale(float f) { speed *= f; }
  // Scene data can set only what is listed here. A key outside the list is refused as an unknown
  // field, with a close name suggested: "cuont" brings up "count".
  static void describe(TypeBuilder<LoaderProbe>& t) {
    t.FB_FIELD(count).FB_FIELD(small).FB_FIELD(speed).FB_FIELD(label)
        .FB_FIELD(flag).FB_FIELD(mode).FB_FIELD(offset)
        .FB_FIELD(tint).FB_FIELD(target).FB_FIELD(self)
        .FB_FIELD(byId).FB_FIELD(peer).FB_FIELD(numbers)
        .FB_FIELD(step).FB_FIELD(steps).FB_FIELD(prefab)
        .FB_FIELD(onPoke);
    // Makes these methods callable by name from an Event in scene data. Add takes an int, Scale a
    // float and Bump nothing, so the range of a written "arg" depends on the method it is for.
    t.FB_OP(Add).FB_OP(Bump).FB_OP(Scale);
  }
};
// Scene data finds the component by this name in its "type" entry. Without the registration the
// entry would be an unknown component type.
FB_REGISTER_COMPONENT(LoaderProbe)

namespace {

class SceneLoaderTest : public test::EngineTest {};

TEST_F(SceneLoaderTest, EveryFieldKindAndReferenceFormLoads) {
  loadFixtureScene("Core_Loader");
  GameObject* root = world().find("Root");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_NEAR(root->transform().position().y, 2, 1e-6);
  // Checks the rotation by what it does to the forward axis: a quarter turn about y takes +z to
  // +x. Comparing quaternion parts would fail on the negated quaternion, which is the same
  // rotation.
  EXPECT_NEAR((root->transform().rotation() * Vec3(0, 0, 1)).x, 1, 1e-5);
  auto* probe = root->getComponent<LoaderProbe>();
  EXPECT_EQ(probe->count, 7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->label, "hello");
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->mode, ProbeMode::Second);
  EXPECT_EQ(probe->offset, Vec3(1, 0, -1));
  // Colour channels are held as fractions, so 128 of 255 is about 0.502.
  EXPECT_NEAR(probe->tint.g, 128 / 255.0, 1e-6);
  GameObject* leaf = world().find("Root/Child/Leaf");
  // Two references written in different ways must end at the same object. Comparing pointers also
  // rules out a second object of the same name.
  EXPECT_EQ(probe->target.get(), leaf);
  EXPECT_EQ(probe->byId.get(), leaf);
  EXPECT_EQ(probe->self.get(), root);
  EXPECT_EQ(probe->peer.get(), world().find("Root/Child"));
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(probe->step.name, "first");
  // Must stop the test on failure, since the element at index 1 is read next.
  ASSERT_EQ(probe->steps.size(), 2u);
  EXPECT_FLOAT_EQ(probe->steps[1].delay, 2);
  ASSERT_TRUE(probe->prefab);

  auto* childProbe = world().find("Root/Child")->getComponent<LoaderProbe>();
  // The event's receiver is both disabled and on an inactive object, and the call below still has
  // to reach it.
  EXPECT_FALSE(childProbe->enabled());
  EXPECT_FALSE(world().find("Root/Child")->activeSelf());
  probe->onPoke.invoke();
  // One Bump adds 100 and an Add of 5 brings it to 105. The sum shows that the calls ran and that
  // the argument arrived.
  EXPECT_EQ(childProbe->total, 105);

  // A template placed in the scene keeps its inner references inside the copy.
  GameObject* widget = world().find("Root/Widget");
  ASSERT_TRUE(widget);
  EXPECT_NEAR(widget->transform().localPosition.y, 5, 1e-6);
  // Compares with the child under this widget, so a reference still pointing into the template or
  // into another copy would fail.
  EXPECT_EQ(widget->getComponent<LoaderProbe>()->target.get(), widget->findChild("Part"));

  // An instance's entry of a type the copy has sets that component's fields, resolving its
  // references in the scene; the rest of the copy's values stay. Another type is appended.
  GameObject* tuned = world().find("Root/Tuned");
  // One probe, not two: the instance's entry was merged into the component the copy already had.
  // The values below show both sides of the merge, label and peer from the instance, count and
  // target from the template.
  ASSERT_EQ(tuned->getComponents<LoaderProbe>().size(), 1u);
  auto* tunedProbe = tuned->getComponent<LoaderProbe>();
  EXPECT_EQ(tunedProbe->label, "tuned");
  EXPECT_EQ(tunedProbe->peer.get(), world().find("Root/Child"));
  EXPECT_EQ(tunedProbe->count, 3);
  EXPECT_EQ(tunedProbe->target.get(), tuned->findChild("Part"));
  EXPECT_TRUE(tuned->getComponent<Text>());
}

TEST_F(SceneLoaderTest, InstantiatedTemplatesAreDeepCopiesWithTheirOwnReferences) {
  loadFixtureScene("Core_Loader");
  // Copies the shared pointer, so the template stays alive whatever happens to the probe it was
  // read from.
  auto prefab = world().find("Root")->getComponent<LoaderProbe>()->prefab;
  // One copy goes under a parent and one to the top level, because inner references must hold
  // wherever the copy is placed.
  GameObject* a = world().instantiate(*prefab, world().find("Root"));
  GameObject* b = world().instantiate(*prefab);
  EXPECT_EQ(a->getComponent<LoaderProbe>()->target.get(), a->findChild("Part"));
  EXPECT_EQ(b->getComponent<LoaderProbe>()->target.get(), b->findChild("Part"));
  // Guards the two checks above as well. If both copies lacked the child and the reference, null
  // would equal null there, but here the two nulls would be equal and fail.
  EXPECT_NE(a->findChild("Part"), b->findChild("Part"));
}

struct BrokenCase {
  // Serves as the file name under scenes and as the test's name suffix, so it may hold only
  // letters, digits and underscores and must be unique in the list.
  const char* scene;
  std::vector<const char*> mentions;  // each must appear in the one message
};

class BrokenSceneTest : public test::EngineTest, public ::testing::WithParamInterface<BrokenCase> {};

// Takes one broken scene through a load over a world that already holds an object, then checks the
// message first and the untouched world after it.
TEST_P(BrokenSceneTest, IsRefusedWholeWithAMessageThatSaysWhereAndWhat) {
  restart(fixturesDir() + "/broken");
  // Created after the restart, so that it is in the world the load would replace.
  world().create("Survivor");
  std::string error = engine().scenes().loadSceneNow(GetParam().scene);
  // An empty string means success. Without a message the checks below would only repeat the same
  // failure.
  ASSERT_FALSE(error.empty()) << "the scene loaded";
  EXPECT_NE(error.find(std::string("scenes/") + GetParam().scene + ".json"), std::string::npos) << error;
  for (const char* m : GetParam().mentions) EXPECT_NE(error.find(m), std::string::npos) << "missing '" << m << "' in: " << error;
  // Nothing of the broken file runs, and the current scene stays.
  EXPECT_EQ(world().roots().size(), 1u);
  EXPECT_TRUE(world().find("Survivor"));
}

// Each row gives the pieces the message must contain: the place, as an object path or a field path
// with its index, and then the reason. The wording can change around the pieces, but not within
// them.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSceneTest,
    ::testing::Values(
        BrokenCase{"BadJson", {"BadJson.json:1", "not valid JSON"}},
        BrokenCase{"UnknownType", {"object 'A'", "unknown component type 'NoSuchThing'"}},
        BrokenCase{"UnknownField", {"object 'A'", "component 'LoaderProbe'", "field 'cuont'", "unknown field", "count"}},
        BrokenCase{"WrongType", {"object 'A/B'", "field 'count'", "expected a whole number", "\"three\""}},
        BrokenCase{"DanglingRef", {"field 'target'", "\"A/Missing\" names no object"}},
        BrokenCase{"NestedWrongType", {"field 'steps[1].delay'", "expected a number"}},
        BrokenCase{"BadEnum", {"field 'mode'", "one of First, Second", "\"Third\""}},
        BrokenCase{"BadCall", {"field 'onPoke[0]'", "offers the call 'Missing'"}},
        BrokenCase{"MissingTemplate", {"field 'prefab'", "NoTemplate.json: no such template file"}},
        BrokenCase{"TemplateLoop", {"refers back to itself"}},
        BrokenCase{"UnknownKey", {"unknown object key 'colour'"}},
        BrokenCase{"SecondObjectBad", {"object 'B'", "field 'count'", "expected a whole number", "1.5"}}),
    [](const auto& p) { return std::string(p.param.scene); });

/// A content folder of its own for one case, with the given files (path under the folder, text).
std::string writeContent(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files) {
  // The folder is named after the case, so two cases must not share a name: the second would
  // delete the first one's files.
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / ("fb_content_" + name);
  // Clears what an earlier run left, so a file dropped from a case cannot still be found. A folder
  // that does not exist is no error.
  std::filesystem::remove_all(dir);
  for (auto& [path, text] : files) {
    // Makes the content folder itself for a file at its top, such as settings.json, and the
    // subfolder for one under scenes or templates. Folders that already exist are left as they
    // are.
    std::filesystem::create_directories((dir / path).parent_path());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before an engine reads it. Writing a std::string puts out its full length, NUL bytes
    // included.
    std::ofstream(dir / path) << text;
  }
  return dir.string();
}

// A level template names the scene's player and HUD buttons: those references are read in the
// scene, each copy's own references stay inside it, and an instance's override comes last.
TEST_F(SceneLoaderTest, ATemplatesOutwardReferencesAreReadInTheFileInstancingIt) {
  // Two references lead out of the template, "Hud/Button" and "#player". "Level/Part" begins with
  // the template root's own name, so it must lead to the copy's child even where the copy is
  // called One or Two.
  const char* level = R"({"object": {"name": "Level", "components": [{"type": "LoaderProbe",
      "target": "Hud/Button", "byId": "#player", "peer": "Level/Part", "label": "template"}],
      "children": [{"name": "Part"}]}})";
  // The instances stand before Hud and Player, so their references point at objects listed later.
  // They can be resolved only when the whole scene's objects are known.
  const char* scene = R"({"objects": [
      {"name": "Levels", "children": [
        {"name": "One", "template": "Level"},
        {"name": "Two", "template": "Level", "components": [{"type": "LoaderProbe", "label": "override"}]}]},
      {"name": "Hud", "children": [{"name": "Button"}]},
      {"name": "Player", "id": "player"}]})";
  restart(writeContent("Outward", {{"templates/Level.json", level}, {"scenes/Game.json", scene}}));
  ASSERT_EQ(engine().scenes().loadSceneNow("Game"), "");
  // Both instances get the same checks, so Two's override of the label must not cost it the
  // references that came from the template.
  for (const char* name : {"Levels/One", "Levels/Two"}) {
    auto* probe = world().find(name)->getComponent<LoaderProbe>();
    EXPECT_EQ(probe->target.get(), world().find("Hud/Button")) << name;
    EXPECT_EQ(probe->byId.get(), world().find("Player")) << name;
    EXPECT_EQ(probe->peer.get(), world().find(name)->findChild("Part")) << name;
  }
  EXPECT_EQ(world().find("Levels/Two")->getComponent<LoaderProbe>()->label, "override");
  // Fetches the same template without a scene around it. An outward reference then stays empty and
  // raises no error, while the inner one still leads to the copy's own child.
  auto alone = engine().content().objectTemplate("Level");
  GameObject* copy = world().instantiate(*alone);
  EXPECT_FALSE(copy->getComponent<LoaderProbe>()->target) << "a copy on its own has no scene to read";
  EXPECT_EQ(copy->getComponent<LoaderProbe>()->peer.get(), copy->findChild("Part"));
}

TEST_F(SceneLoaderTest, AnOutwardReferenceNoFileHoldsNamesTheTemplateAndTheScene) {
  // The scene does have a Hud but no Missing under it, so only the last part of the path fails.
  // The message must name the template, where the reference is written, and the scene, where it
  // was looked up.
  restart(writeContent("OutwardMissing",
                       {{"templates/Level.json", R"({"object": {"name": "Level", "components": [
                            {"type": "LoaderProbe", "target": "Hud/Missing"}]}})"},
                        {"scenes/Game.json", R"({"objects": [{"template": "Level"}, {"name": "Hud"}]})"}}));
  std::string error = engine().scenes().loadSceneNow("Game");
  for (const char* m : {"templates/Level.json: object 'Level', component 'LoaderProbe', field 'target'",
                        "\"Hud/Missing\" names no object", "scenes/Game.json"})
    EXPECT_NE(error.find(m), std::string::npos) << "missing '" << m << "' in: " << error;
}

struct BadNumberCase {
  const char* name;
  // Pasted into the component's JSON right after its type, so it is one or more "key": value pairs
  // with no comma at either end.
  const char* members;  // of a LoaderProbe on the object "A"
  // The full path to the bad value, with indexes from zero: "numbers[1]" is the second item and
  // "onPoke[0].arg" the argument of the first call.
  const char* field;
  const char* expected;
};

class BadNumberTest : public test::EngineTest, public ::testing::WithParamInterface<BadNumberCase> {};

// A number the field cannot hold used to be cast anyway (99999999999 became -2147483648).
TEST_P(BadNumberTest, IsRefusedNamingFileObjectComponentAndField) {
  const BadNumberCase& c = GetParam();
  // The pieces join into one scene. The closing text ends, in order, the component, the component
  // list, the object, the object list and the file.
  restart(writeContent(c.name, {{"scenes/Bad.json", std::string(R"({"objects": [{"name": "A", "components": [)"
                                                                R"({"type": "LoaderProbe", )") +
                                                        c.members + "}]}]}"}}));
  std::string error = engine().scenes().loadSceneNow("Bad");
  for (std::string m : {std::string("scenes/Bad.json"), std::string("object 'A'"), std::string("component 'LoaderProbe'"),
                        "field '" + std::string(c.field) + "'", std::string(c.expected)})
    EXPECT_NE(error.find(m), std::string::npos) << "missing '" << m << "' in: " << error;
  // The restarted world held nothing, so an object here could only have come from the refused
  // file.
  EXPECT_TRUE(world().roots().empty());
}

// The limits of a 32-bit int. The same text is expected for a fraction such as 2.5, which is
// within the range but not whole.
constexpr const char* kIntRange = "expected a whole number from -2147483648 to 2147483647";
// The largest float as printed with six significant digits, so the text is a rounded form of the
// true limit.
constexpr const char* kFloatRange = "expected a number from -3.40282e+38 to 3.40282e+38";

// Several values are chosen to look valid once cut down to the field's size: 256 becomes 0 in
// eight bits, and 4294967297 becomes 1 in 32 bits, which is ProbeMode::First. The check must
// therefore come before the conversion. The same limits must hold in lists, vectors, colours,
// records and event arguments.
INSTANTIATE_TEST_SUITE_P(
    Values, BadNumberTest,
    ::testing::Values(
        BadNumberCase{"IntAbove", R"("count": 99999999999)", "count", kIntRange},
        BadNumberCase{"IntBelow", R"("count": -2147483649)", "count", kIntRange},
        BadNumberCase{"IntWrittenAsFloat", R"("count": 3e10)", "count", kIntRange},
        BadNumberCase{"IntFraction", R"("count": 2.5)", "count", kIntRange},
        BadNumberCase{"UnsignedNegative", R"("small": -1)", "small", "expected a whole number from 0 to 255"},
        BadNumberCase{"UnsignedAbove", R"("small": 256)", "small", "expected a whole number from 0 to 255"},
        BadNumberCase{"FloatAbove", R"("speed": 1e39)", "speed", kFloatRange},
        BadNumberCase{"EnumNumber", R"("mode": 4294967297)", "mode", "one of First, Second"},
        BadNumberCase{"ListItem", R"("numbers": [1, 4294967296, 3])", "numbers[1]", kIntRange},
        BadNumberCase{"VectorItem", R"("offset": [0, -1e39, 0])", "offset[1]", kFloatRange},
        BadNumberCase{"ColourItem", R"("tint": [1, 0.5, 1e39])", "tint[2]", kFloatRange},
        BadNumberCase{"RecordField", R"("steps": [{"delay": 1}, {"delay": 1e39}])", "steps[1].delay", kFloatRange},
        BadNumberCase{"IntArgument", R"("onPoke": [{"target": "A", "call": "Add", "arg": 99999999999}])",
                      "onPoke[0].arg", kIntRange},
        BadNumberCase{"IntArgumentFraction", R"("onPoke": [{"target": "A", "call": "Add", "arg": 2.5}])",
                      "onPoke[0].arg", kIntRange},
        BadNumberCase{"FloatArgument", R"("onPoke": [{"target": "A", "call": "Scale", "arg": 1e39}])",
                      "onPoke[0].arg", kFloatRange}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(SceneLoaderTest, TheEdgesOfAFieldsRangeLoad) {
  // The other side of the refused values: both ends of int and the top of the eight-bit field are
  // the last values that fit, and -3.4e38 lies just inside the float limit.
  restart(writeContent("Edges", {{"scenes/Edges.json",
                                  R"({"objects": [{"name": "A", "components": [{"type": "LoaderProbe", )"
                                  R"("count": -2147483648, "small": 255, "speed": -3.4e38, "numbers": [2147483647]}]}]})"}}));
  loadFixtureScene("Edges");
  auto* probe = world().find("A")->getComponent<LoaderProbe>();
  EXPECT_EQ(probe->count, std::numeric_limits<int>::min());
  EXPECT_EQ(probe->small, 255);
  EXPECT_FLOAT_EQ(probe->speed, -3.4e38f);
  EXPECT_EQ(probe->numbers, (std::vector<int>{std::numeric_limits<int>::max()}));
}

// A number beyond a double's range made the JSON reader throw past every loader and abort.
TEST_F(SceneLoaderTest, ANumberBeyondADoubleIsAContentErrorNamingTheFileAndLine) {
  std::string dir = writeContent(
      "Huge", {{"scenes/HugeScene.json", "{\"objects\": [\n{\"name\": \"A\", \"position\": [0, 1e400, 0]}]}"},
               {"scenes/HugeTemplateUser.json", R"({"objects": [{"name": "A", "template": "Huge"}]})"},
               {"templates/Huge.json", "{\"object\": {\"name\": \"T\",\n\n \"scale\": [-1e400, 1, 1]}}"},
               {"settings.json", "{\"testAdsFillRate\": 1e400}"}});
  restart(dir);
  std::string scene = engine().scenes().loadSceneNow("HugeScene");
  EXPECT_NE(scene.find("scenes/HugeScene.json:2: the number 1e400 is too large"), std::string::npos) << scene;
  // The scene that uses the template is well formed, so the message must name the template's file
  // and line.
  std::string viaTemplate = engine().scenes().loadSceneNow("HugeTemplateUser");
  EXPECT_NE(viaTemplate.find("templates/Huge.json:3: the number -1e400 is too large"), std::string::npos) << viaTemplate;
  // Settings report by throwing, where a scene load returns its message. If nothing is thrown, the
  // line after the call fails the test.
  try {
    loadGameSettings(dir + "/settings.json");
    ADD_FAILURE() << "the settings loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json:1: the number 1e400 is too large"), std::string::npos) << e.what();
  }
}

/// `levels` objects, each the only child of the one before.
std::string objectChain(int levels) {
  std::string text;
  for (int i = 1; i < levels; ++i) text += R"({"name": "L", "children": [)";
  text += R"({"name": "L"})";
  for (int i = 1; i < levels; ++i) text += "]}";
  return text;
}

std::string repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Deep nesting overflowed the stack: in building the children and in quoting a deep value in the error.
TEST_F(SceneLoaderTest, DeepNestingIsRefusedNamingTheFileAndLine) {
  constexpr int kDeep = 100000;
  // As many closing brackets as opening ones, so depth is the only thing wrong with the text.
  const std::string deepList = repeated("[", kDeep) + repeated("]", kDeep);
  std::string dir = writeContent(
      "Deep", {{"scenes/DeepValue.json", "{\"objects\": [{\"name\": \"A\", \"components\": [\n"
                                         "{\"type\": \"LoaderProbe\", \"numbers\": " + deepList + "}]}]}"},
               {"scenes/DeepChildren.json", "{\"objects\": [\n" + objectChain(kDeep) + "]}"},
               {"scenes/Objects64.json", "{\"objects\": [" + objectChain(64) + "]}"},
               {"scenes/Objects65.json", "{\"objects\": [" + objectChain(65) + "]}"},
               {"settings.json", "\n\n{\"firstScene\": " + deepList + "}"}});
  restart(dir);
  const std::string tooDeep = "lists and objects nest deeper than 256 levels";
  EXPECT_NE(engine().scenes().loadSceneNow("DeepValue").find("scenes/DeepValue.json:2: " + tooDeep), std::string::npos);
  EXPECT_NE(engine().scenes().loadSceneNow("DeepChildren").find("scenes/DeepChildren.json:2: " + tooDeep),
            std::string::npos);
  // Exactly 64 levels is still allowed, which fixes the limit between this scene and the next.
  EXPECT_EQ(engine().scenes().loadSceneNow("Objects64"), "");
  const std::string objects65 = engine().scenes().loadSceneNow("Objects65");
  // The path holds 64 names, 63 followed by a slash and one last. It names the deepest allowed
  // object, whose children would be level 65.
  EXPECT_NE(objects65.find("scenes/Objects65.json: object '" + repeated("L/", 63) + "L', field 'children': "
                           "objects nest deeper than 64 levels"),
            std::string::npos)
      << objects65;
  try {
    loadGameSettings(dir + "/settings.json");
    ADD_FAILURE() << "the settings loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json:3: " + tooDeep), std::string::npos) << e.what();
  }
}

// A wrong value is quoted in a few dozen characters, however wide or deep it is.
TEST_F(SceneLoaderTest, AWrongValueIsQuotedShortened) {
  // A list of more than a megabyte of text where a whole number belongs. It is wide but not deep,
  // so it parses and fails only at the field.
  const std::string wide = "[" + repeated("1234567890,", 100000) + "0]";
  // 200 levels, plus the five around the field, stay below the limit of 256. The value gets
  // through parsing and has to be quoted as a wrong label.
  const std::string deepButAllowed = repeated("[", 200) + repeated("]", 200);
  restart(writeContent("Wide", {{"scenes/Wide.json", R"({"objects": [{"name": "A", "components": [)"
                                                     R"({"type": "LoaderProbe", "count": )" + wide + "}]}]}"},
                                {"scenes/Nested.json", R"({"objects": [{"name": "A", "components": [)"
                                                       R"({"type": "LoaderProbe", "label": )" + deepButAllowed + "}]}]}"}}));
  for (const char* scene : {"Wide", "Nested"}) {
    const std::string error = engine().scenes().loadSceneNow(scene);
    EXPECT_NE(error.find("field '"), std::string::npos) << error;
    EXPECT_NE(error.find("...") , std::string::npos) << error;
    // The bound covers the whole message, place and reason included. The failure text is cut as
    // well, so a huge message does not flood the log.
    EXPECT_LT(error.size(), 300u) << error.substr(0, 300);
  }
  // The quote keeps the beginning of the value, so the reader can still recognise it in the file.
  EXPECT_NE(engine().scenes().loadSceneNow("Wide").find("got [1234567890,1234567890,"), std::string::npos);
}

// A key given twice kept its last value silently, and two siblings of one name left a path naming
// either.
TEST_F(SceneLoaderTest, ADuplicateKeyOrSiblingNameIsRefusedSayingWhere) {
  struct Row {
    const char* scene;
    const char* text;
    const char* mentions;
  };
  // In FieldTwice the second key writes its "o" as an escape, so keys must be compared after
  // decoding. In ChildrenTwice two objects without a name both get the default name GameObject and
  // collide. In the last row an added child meets one that came from the template.
  const Row rows[] = {
      {"KeyTwice", "{\"objects\": [{\"name\": \"A\",\n \"name\": \"B\"}]}",
       "scenes/KeyTwice.json:2: the key \"name\" appears twice in one object"},
      {"FieldTwice", "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"LoaderProbe\",\n\n"
                     "\"count\": 1, \"c\\u006funt\": 2}]}]}",
       "scenes/FieldTwice.json:3: the key \"count\" appears twice in one object"},
      {"KeyTwiceInTemplate", R"({"objects": [{"template": "KeyTwice"}]})",
       "templates/KeyTwice.json:1: the key \"object\" appears twice in one object"},
      {"RootsTwice", R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "A"}]})",
       "scenes/RootsTwice.json: two top-level objects are named 'A'"},
      {"ChildrenTwice", R"({"objects": [{"name": "A", "children": [{"name": "B", "children": [{}, {}]}]}]})",
       "scenes/ChildrenTwice.json: object 'A/B': two children are named 'GameObject'"},
      {"ChildBesideTemplateChild", R"({"objects": [{"template": "Pair", "children": [{"name": "Left"}]}]})",
       "scenes/ChildBesideTemplateChild.json: object 'Pair': two children are named 'Left'"},
  };
  // The templates the rows refer to, a scene that must load, and settings with a repeated key. The
  // rows' own scenes are added below, before the single restart.
  std::vector<std::pair<std::string, std::string>> files = {
      {"templates/KeyTwice.json", R"({"object": {"name": "T"}, "object": {"name": "U"}})"},
      {"templates/Pair.json", R"({"object": {"name": "Pair", "children": [{"name": "Left"}, {"name": "Right"}]}})"},
      {"scenes/SameNamesApart.json",
       R"({"objects": [{"name": "A", "children": [{"name": "C"}]}, {"name": "B", "children": [{"name": "C"}]}]})"},
      {"settings.json", "{\"firstScene\": \"A\",\n\"firstScene\": \"B\"}"}};
  for (const Row& row : rows) files.push_back({std::string("scenes/") + row.scene + ".json", row.text});
  const std::string dir = writeContent("Twice", files);
  restart(dir);
  for (const Row& row : rows) {
    const std::string error = engine().scenes().loadSceneNow(row.scene);
    EXPECT_NE(error.find(row.mentions), std::string::npos) << error;
  }
  // Paths A/C and B/C stay distinct, so the rule covers siblings and not the whole scene.
  EXPECT_EQ(engine().scenes().loadSceneNow("SameNamesApart"), "") << "a name may repeat under different parents";
  try {
    loadGameSettings(dir + "/settings.json");
    ADD_FAILURE() << "the settings loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json:2: the key \"firstScene\" appears twice"), std::string::npos)
        << e.what();
  }
}

// The JSON parser ends the text at a NUL byte: what came before loaded, and the check for keys
// given twice read past the end of the text after it.
TEST_F(SceneLoaderTest, ANulByteIsRefusedNamingTheFileAndLine) {
  using namespace std::string_literals;
  const std::string dir = writeContent(
      "Nul", {{"scenes/Nul.json", "{\"objects\": []}\n\0\"unclosed"s}, {"settings.json", "{}\0\"firstScene\": \"A"s}});
  restart(dir);
  const std::string scene = engine().scenes().loadSceneNow("Nul");
  EXPECT_NE(scene.find("scenes/Nul.json:2: not valid JSON: a NUL byte at byte 17"), std::string::npos) << scene;
  try {
    loadGameSettings(dir + "/settings.json");
    ADD_FAILURE() << "the settings loaded";
  } catch (const ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("settings.json:1: not valid JSON: a NUL byte at byte 3"), std::string::npos)
        << e.what();
  }
}

TEST_F(SceneLoaderTest, MissingSceneFileIsAnErrorNotACrash) {
  std::string error = engine().scenes().loadSceneNow("Nowhere");
  EXPECT_NE(error.find("no such scene file"), std::string::npos) << error;
  // A name that holds a path is refused for its form. The message differs from the one for a
  // missing file, so the two cases can be told apart.
  EXPECT_NE(engine().scenes().loadSceneNow("../etc/passwd").find("not a plain name"), std::string::npos);
}

TEST_F(SceneLoaderTest, ALoadRequestedDuringAFrameReplacesTheSceneAtItsEnd) {
  loadFixtureScene("Core_Loader");
  GameObject* kept = world().create("Kept");
  world().keepAcrossLoads(kept);
  // A Ref and not a raw pointer, because the test must ask later whether this very object is gone.
  // The reloaded scene has a new Root of the same name.
  Ref<GameObject> old = world().find("Root");
  engine().scenes().loadScene("Core_Loader");
  // The request alone changes nothing: the old object is still there until the frame has run.
  EXPECT_TRUE(old);
  step();
  EXPECT_FALSE(old);
  EXPECT_TRUE(world().find("Root"));
  // The kept object is not part of the scene file, so it can only be here because it survived the
  // replacement.
  EXPECT_TRUE(world().find("Kept"));
  EXPECT_NE(trace().find("\"event\":\"sceneLoaded\""), std::string::npos);
}

}  // namespace
}  // namespace fb
