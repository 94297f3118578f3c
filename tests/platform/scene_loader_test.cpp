// Scene data: every kind of field, references, templates, and broken files refused whole.
#include <gtest/gtest.h>

#include "platform/content.hpp"
#include "platform/reflect.hpp"
#include "platform/scene.hpp"
#include "support/engine_fixture.hpp"

namespace fb {

enum class ProbeMode { First = 1, Second = 2 };

struct ProbeStep {
  float delay = 0;
  std::string name;
  static void describe(RecordBuilder<ProbeStep>& t) { t.field("delay", &ProbeStep::delay).field("name", &ProbeStep::name); }
};

}  // namespace fb

FB_ENUM(fb::ProbeMode, FB_ENUM_VALUE(fb::ProbeMode, First), FB_ENUM_VALUE(fb::ProbeMode, Second))

namespace fb {

/// A component with one field of every kind scene data can set.
class LoaderProbe : public Component {
  FB_COMPONENT(LoaderProbe)
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  bool flag = false;
  ProbeMode mode = ProbeMode::First;
  Vec3 offset{0, 0, 0};
  Color tint;
  Ref<GameObject> target, self, byId, peer;
  std::vector<int> numbers;
  ProbeStep step;
  std::vector<ProbeStep> steps;
  std::shared_ptr<const ObjectTemplate> prefab;
  Event onPoke;
  int total = 0;
  void Add(int n) { total += n; }
  void Bump() { total += 100; }
  static void describe(TypeBuilder<LoaderProbe>& t) {
    t.field("count", &LoaderProbe::count).field("speed", &LoaderProbe::speed).field("label", &LoaderProbe::label)
        .field("flag", &LoaderProbe::flag).field("mode", &LoaderProbe::mode).field("offset", &LoaderProbe::offset)
        .field("tint", &LoaderProbe::tint).field("target", &LoaderProbe::target).field("self", &LoaderProbe::self)
        .field("byId", &LoaderProbe::byId).field("peer", &LoaderProbe::peer).field("numbers", &LoaderProbe::numbers)
        .field("step", &LoaderProbe::step).field("steps", &LoaderProbe::steps).field("prefab", &LoaderProbe::prefab)
        .field("onPoke", &LoaderProbe::onPoke);
    t.op("Add", &LoaderProbe::Add).op("Bump", &LoaderProbe::Bump);
  }
};
FB_REGISTER_COMPONENT(LoaderProbe)

namespace {

class SceneLoaderTest : public test::EngineTest {};

TEST_F(SceneLoaderTest, EveryFieldKindAndReferenceFormLoads) {
  loadFixtureScene("Core_Loader");
  GameObject* root = world().find("Root");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->tag(), "Player");
  EXPECT_NEAR(root->transform().position().y, 2, 1e-6);
  EXPECT_NEAR((root->transform().rotation() * Vec3(0, 0, 1)).x, 1, 1e-5);
  auto* probe = root->getComponent<LoaderProbe>();
  EXPECT_EQ(probe->count, 7);
  EXPECT_FLOAT_EQ(probe->speed, 2.5f);
  EXPECT_EQ(probe->label, "hello");
  EXPECT_TRUE(probe->flag);
  EXPECT_EQ(probe->mode, ProbeMode::Second);
  EXPECT_EQ(probe->offset, Vec3(1, 0, -1));
  EXPECT_NEAR(probe->tint.g, 128 / 255.0, 1e-6);
  GameObject* leaf = world().find("Root/Child/Leaf");
  EXPECT_EQ(probe->target.get(), leaf);
  EXPECT_EQ(probe->byId.get(), leaf);
  EXPECT_EQ(probe->self.get(), root);
  EXPECT_EQ(probe->peer.get(), world().find("Root/Child"));
  EXPECT_EQ(probe->numbers, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(probe->step.name, "first");
  ASSERT_EQ(probe->steps.size(), 2u);
  EXPECT_FLOAT_EQ(probe->steps[1].delay, 2);
  ASSERT_TRUE(probe->prefab);

  auto* childProbe = world().find("Root/Child")->getComponent<LoaderProbe>();
  EXPECT_FALSE(childProbe->enabled());
  EXPECT_FALSE(world().find("Root/Child")->activeSelf());
  probe->onPoke.invoke();
  EXPECT_EQ(childProbe->total, 105);

  // A template placed in the scene keeps its inner references inside the copy.
  GameObject* widget = world().find("Root/Widget");
  ASSERT_TRUE(widget);
  EXPECT_NEAR(widget->transform().localPosition.y, 5, 1e-6);
  EXPECT_EQ(widget->getComponent<LoaderProbe>()->target.get(), widget->findChild("Part"));
}

TEST_F(SceneLoaderTest, InstantiatedTemplatesAreDeepCopiesWithTheirOwnReferences) {
  loadFixtureScene("Core_Loader");
  auto prefab = world().find("Root")->getComponent<LoaderProbe>()->prefab;
  GameObject* a = world().instantiate(*prefab, world().find("Root"));
  GameObject* b = world().instantiate(*prefab);
  EXPECT_EQ(a->getComponent<LoaderProbe>()->target.get(), a->findChild("Part"));
  EXPECT_EQ(b->getComponent<LoaderProbe>()->target.get(), b->findChild("Part"));
  EXPECT_NE(a->findChild("Part"), b->findChild("Part"));
}

struct BrokenCase {
  const char* scene;
  std::vector<const char*> mentions;  // each must appear in the one message
};

class BrokenSceneTest : public test::EngineTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenSceneTest, IsRefusedWholeWithAMessageThatSaysWhereAndWhat) {
  restart(fixturesDir() + "/broken");
  world().create("Survivor");
  std::string error = engine().scenes().loadSceneNow(GetParam().scene);
  ASSERT_FALSE(error.empty()) << "the scene loaded";
  EXPECT_NE(error.find(std::string("scenes/") + GetParam().scene + ".json"), std::string::npos) << error;
  for (const char* m : GetParam().mentions) EXPECT_NE(error.find(m), std::string::npos) << "missing '" << m << "' in: " << error;
  // Nothing of the broken file runs, and the current scene stays.
  EXPECT_EQ(world().roots().size(), 1u);
  EXPECT_TRUE(world().find("Survivor"));
}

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

TEST_F(SceneLoaderTest, MissingSceneFileIsAnErrorNotACrash) {
  std::string error = engine().scenes().loadSceneNow("Nowhere");
  EXPECT_NE(error.find("no such scene file"), std::string::npos) << error;
  EXPECT_NE(engine().scenes().loadSceneNow("../etc/passwd").find("not a plain name"), std::string::npos);
}

TEST_F(SceneLoaderTest, ALoadRequestedDuringAFrameReplacesTheSceneAtItsEnd) {
  loadFixtureScene("Core_Loader");
  GameObject* kept = world().create("Kept");
  world().keepAcrossLoads(kept);
  Ref<GameObject> old = world().find("Root");
  engine().scenes().loadScene("Core_Loader");
  EXPECT_TRUE(old);
  step();
  EXPECT_FALSE(old);
  EXPECT_TRUE(world().find("Root"));
  EXPECT_TRUE(world().find("Kept"));
  EXPECT_NE(trace().find("\"event\":\"sceneLoaded\""), std::string::npos);
}

}  // namespace
}  // namespace fb
