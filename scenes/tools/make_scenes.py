#!/usr/bin/env python3
"""Writes the game's scene files (scenes/<Name>.json) from the descriptions below.

The level scenes share one layout, so they come from one template. Run it after a change and
commit the JSON files with it: the game loads the files, not this script.
"""
import json
import pathlib
import sys

SCENES = pathlib.Path(__file__).resolve().parent.parent


class Scene:
    def __init__(self, name):
        self.name = name
        self.objects = []

    def add(self, oid, name=None, parent=None, active=True, tag=None, position=None, euler=None,
            components=()):
        obj = {"id": oid}
        if name is not None and name != oid:
            obj["name"] = name
        if tag is not None:
            obj["tag"] = tag
        if not active:
            obj["active"] = False
        if parent is not None:
            obj["parent"] = parent
        if position is not None:
            obj["position"] = position
        if euler is not None:
            obj["euler"] = euler
        obj["components"] = [c for c in components]
        self.objects.append(obj)
        return oid

    def path(self):
        return SCENES / (self.name + ".json")

    def text(self):
        return json.dumps({"name": self.name, "objects": self.objects}, indent=2) + "\n"

    def write(self):
        path = self.path()
        path.write_text(self.text())
        return path


def comp(cls, **fields):
    c = {"class": cls}
    if fields:
        c["fields"] = fields
    return c


def ref(oid, component=None):
    r = {"ref": oid}
    if component is not None:
        r["component"] = component
    return r


def call(target, operation, component=None, arg=None):
    c = {"target": target, "operation": operation}
    if component is not None:
        c["component"] = component
    if arg is not None:
        c["arg"] = arg
    return c


def style(name):
    """The 100 percent style file, as the scene's own copy of the style."""
    path = SCENES.parent / "resources" / "styles" / "100percent" / (name + ".json")
    return json.loads(path.read_text())


def actions(scene):
    """The host actions object that on-click lists use for preference writes and scene loads."""
    return scene.add("actions", "SceneActions", components=[comp("SceneActions")])


def load(scene_name):
    return call("actions", "LoadScene", "SceneActions", scene_name)


def set_pref(key, value):
    return call("actions", "SetPrefInt", "SceneActions", f"{key}={value}")


def button(scene, oid, name, parent, on_click, caption=None):
    scene.add(oid, name, parent=parent, components=[comp("Button", onClick=on_click)])
    if caption is not None:
        scene.add(oid + "Caption", "Caption", parent=oid, components=[comp("Text", text=caption)])
    return oid


def startup():
    s = Scene("Startup")
    s.add("screen", "ScreenCtrl", components=[comp("ScreenCtrl")])
    actions(s)
    s.add("detector", "CountryDetection", components=[
        comp("CountryData"),
        # autoStart off: the country panel's wake-up starts the one locate of the first start.
        comp("CountryDetection", countryData=ref("detector", "CountryData"), autoStart=False,
             saveCountryCode=True, GDPRPanel=ref("panel")),
    ])
    s.add("events", "EventSystem", components=[comp("EventSystem")])

    # The consent panel: shown by the detector for consent-region players only.
    s.add("panel", "GDPRPanel", active=False, components=[comp("NewOpenURL")])
    toggles = [("age13", "Age13", "ChangeAgeTo13", "13 or older"),
               ("age16", "Age16", "ChangeAgeTo16", "16 or older"),
               ("npa", "PersonalisedAds", "ChangeSettings", "Personalised ads")]
    for oid, name, cls, caption in toggles:
        s.add(oid, name, parent="panel", components=[
            comp("Toggle"),
            comp(cls, m_Text=ref(oid + "Value", "Text")),
        ])
        s.add(oid + "Caption", "Caption", parent=oid, components=[comp("Text", text=caption)])
        s.add(oid + "Value", "Value", parent=oid, components=[comp("Text")])
    s.add("accept", "Accept", parent="panel", components=[
        comp("AcceptButton"),
        comp("Button", onClick=[call("accept", "CallAcceptButton", "AcceptButton"), load("Menu")]),
    ])
    s.add("acceptCaption", "Caption", parent="accept", components=[comp("Text", text="Accept")])
    links = [("privacy", "PrivacyPolicy", "OpenPPURLNow", "Privacy policy"),
             ("terms", "Terms", "OpenEulaURLNow", "Terms of use"),
             ("adPrivacy", "AdNetworkPrivacy", "GooglePPURLNow", "Ad network privacy"),
             ("enginePrivacy", "EnginePrivacy", "VantorPPURLNow", "Engine privacy"),
             ("close", "Close", "CloseAppNow", "Close")]
    for oid, name, op, caption in links:
        button(s, oid, name, "panel", [call("panel", op, "NewOpenURL")], caption)

    # The panel swaps these for the files of the same name in the density folder.
    s.add("labelStyle", "LabelStyle", components=[comp("SingleGUIStyle", style=style("LabelStyle"))])
    s.add("inputStyle", "InputFieldStyle", components=[comp("SingleGUIStyle", style=style("InputFieldStyle"))])
    s.add("display", "DisplayCountry", components=[
        comp("DisplayCountry", countryDetection=ref("detector", "CountryDetection"),
             labelStyle=ref("labelStyle", "SingleGUIStyle"), inputfieldStyle=ref("inputStyle", "SingleGUIStyle"),
             loadingIndicator=ref("loading", "LoadingIndicator"), vignette={"texture": "100percent/vignette"}),
    ])
    # After the panel: GUI hooks run in scene order, so the ring is drawn over the vignette.
    s.add("loading", "LoadingIndicator", components=[
        comp("LoadingIndicator", loadingIndicatorTex={"texture": "100percent/loading"}),
    ])
    s.add("globe", "Globe", position=[0, 0, 6])
    s.add("locator", "Locator", parent="globe", components=[
        comp("PlaceLocatorOnGlobe", countryDetection=ref("detector", "CountryDetection"), smoothMovement=True),
    ])
    return s


def menu():
    s = Scene("Menu")
    actions(s)
    # Survives scene loads; its first interstitial is requested as the menu starts.
    s.add("ads", "AdManager", components=[comp("MyGoogleAdmobManager"), comp("LoadAds")])
    s.add("events", "EventSystem", components=[comp("EventSystem", firstSelectedGameObject=ref("playHouse"))])
    s.add("moreGames", "MoreGames", components=[comp("moregamesurl")])
    for oid, name, op in [("tovelWorld", "TovelWorld", "OpenTovelWorldURL"), ("brunda", "Brunda", "OpenBrundaURL"),
                          ("morven", "Morven", "OpenMorvenURL"), ("tovelHouse", "TovelHouse", "OpenTovelHouseURL")]:
        button(s, oid, name, "moreGames", [call("moreGames", op, "moregamesurl")])
    s.add("policy", "Policy", components=[comp("openurl")])
    button(s, "privacy", "PrivacyPolicy", "policy", [call("policy", "OpenURLNow", "openurl")], "Privacy policy")
    # OpenPaidApp quits the game and opens nothing, so the button says what it does.
    button(s, "quit", "Quit", "policy", [call("policy", "OpenPaidApp", "openurl")], "Quit")
    s.add("levels", "Levels")
    for level_no, (oid, name, caption) in enumerate(PLAY_BUTTONS, start=1):
        button(s, oid, name, "levels", [set_pref("LEVEL", level_no), set_pref("BANDERA", 0), load("AdBreak")], caption)
    # Back to the consent panel, as easy as giving consent was.
    button(s, "privacyChoices", "PrivacyChoices", "policy", [load("PrivacyChoices")], "Privacy choices")
    return s


def privacy_choices(startup_scene):
    """The consent panel of the start-up scene on its own, shown at once: the toggles start from
    the stored choices, and its accept leads to the menu as on the first start."""
    s = Scene("PrivacyChoices")
    actions(s)
    s.add("events", "EventSystem", components=[comp("EventSystem")])
    ids = {"panel"}
    for obj in startup_scene.objects:
        if obj["id"] in ids or obj.get("parent") in ids:
            ids.add(obj["id"])
            copy = json.loads(json.dumps(obj))
            copy.pop("active", None)
            s.objects.append(copy)
    return s


def ad_break():
    s = Scene("AdBreak")
    s.add("router", "AdBreak", components=[comp("admobscene"), comp("showint")])
    return s


# The animator contract of the locomotion: layer 0 states and their parameters.
LOCOMOTION_STATES = ["Locomotion.Idle", "Locomotion.WalkRun", "Locomotion.TurnOnSpot",
                     "Locomotion.PlantNTurnLeft", "Locomotion.PlantNTurnRight",
                     "Demo.Movements", "Demo.Sports", "Demo.MartialArts"]
LOCOMOTION_TRANSITIONS = [
    {"from": "Locomotion.Idle", "to": "Locomotion.WalkRun", "duration": 0.25, "parameter": "Speed", "greater": 0.1},
    {"from": "Locomotion.WalkRun", "to": "Locomotion.Idle", "duration": 0.25, "parameter": "Speed", "less": 0.1},
    {"from": "Locomotion.Idle", "to": "Locomotion.PlantNTurnLeft", "duration": 0.2, "parameter": "Direction", "less": -100},
    {"from": "Locomotion.Idle", "to": "Locomotion.PlantNTurnRight", "duration": 0.2, "parameter": "Direction", "greater": 100},
    {"from": "Locomotion.PlantNTurnLeft", "to": "Locomotion.Idle", "duration": 0.4},
    {"from": "Locomotion.PlantNTurnRight", "to": "Locomotion.Idle", "duration": 0.4},
    {"from": "Locomotion.Idle", "to": "Demo.Movements", "duration": 0.1, "trigger": "movements"},
    {"from": "Locomotion.Idle", "to": "Demo.Sports", "duration": 0.1, "trigger": "sports"},
    {"from": "Locomotion.Idle", "to": "Demo.MartialArts", "duration": 0.1, "trigger": "martialarts"},
    {"from": "Demo.Movements", "to": "Locomotion.Idle", "duration": 1.0},
    {"from": "Demo.Sports", "to": "Locomotion.Idle", "duration": 1.0},
    {"from": "Demo.MartialArts", "to": "Locomotion.Idle", "duration": 1.0},
]

LEVELS = [
    # name, player start, sign positions, whether the level lists the others
    ("MainMenuEvo", [0, 0, 0], [[4, 1, 6], [-4, 1, 6]], True),
    ("BigHouseEvo", [2, 0, -3], [[5, 1, 2], [-3, 1, 8]], False),
    ("BigTownEvo", [-10, 0, 4], [[0, 2, 20], [12, 2, -6], [-8, 2, 14]], False),
    ("BigCastleEvo", [0, 0, -25], [[0, 4, 0], [15, 4, 10]], False),
    ("BigIslandEvo", [30, 0, 30], [[20, 1, 25], [40, 1, 35]], False),
    ("BigBeach", [-5, 0, 10], [[0, 1, 0], [-10, 1, 20]], False),
]

PLAY_BUTTONS = [("playHouse", "PlayHouse", "House"), ("playTown", "PlayTown", "Town"),
                ("playCastle", "PlayCastle", "Castle"), ("playIsland", "PlayIsland", "Island"),
                ("playBeach", "PlayBeach", "Beach")]


def level(name, start, signs, lists_levels):
    s = Scene(name)
    actions(s)
    # The ad manager survives from the menu; this asks it for the next interstitial.
    s.add("adRequests", "AdRequests", components=[comp("MyAdRequests")])
    s.add("age", "AgeCalculation", components=[comp("CalcularEdad")])

    s.add("player", "Player", tag="Player", position=start, components=[
        comp("Animator", states=LOCOMOTION_STATES, initialState="Locomotion.Idle", transitions=LOCOMOTION_TRANSITIONS),
        comp("LocomotionPlayer"),
        comp("locator"),
        # Body parts that sway: the debug panel switches the first two together and the third.
        comp("SecondaryMotionBone"), comp("SecondaryMotionBone"), comp("SecondaryMotionBone"),
    ])
    s.add("model", "Model", parent="player", components=[comp("AnimationPlayer")])
    s.add("camera", "MainCamera", tag="MainCamera", position=[start[0], start[1] + 2, start[2] - 5])
    s.add("controller", "GameController", components=[comp("GameController", m_Player=ref("player"))])
    s.add("mount", "Horse", position=[start[0] + 3, 0, start[2]], components=[comp("switchhorse")])
    for i, pos in enumerate(signs, start=1):
        s.add(f"sign{i}", f"Sign{i}", position=pos, components=[comp("LookAtCam")])

    # Retained UI: health bar, spot and mount buttons, a small form the keyboard moves through.
    s.add("ui", "UI")
    s.add("healthBack", "HealthBar", parent="ui", components=[comp("Image", sizeDelta=[200, 20])])
    s.add("healthFore", "Foreground", parent="healthBack", components=[comp("Image", sizeDelta=[200, 20])])
    s.add("health", "HealthBarManager", components=[
        comp("LifeBarManager", ForeGroundBarImage=ref("healthFore", "Image")),
    ])
    button(s, "seat", "Seat", "ui", [call("player", "Piso1Seat1", "locator")], "Sit")
    button(s, "sleep", "Sleep", "ui", [call("player", "SleepP2", "locator")], "Sleep")
    button(s, "cook", "Cook", "ui", [call("player", "Cook", "locator")], "Cook")
    button(s, "ride", "Ride", "ui", [call("mount", "SwitchOn", "switchhorse")], "Ride")
    # The birth date the age calculation reads: typed in and checked on "Ok"; only a valid date
    # reaches the calculation, otherwise the form's message says what is wrong.
    s.add("form", "Form", parent="ui", components=[
        comp("BirthDateForm", yearField=ref("yearField", "InputField"), monthField=ref("monthField", "InputField"),
             message=ref("formMessage", "Text"), ageCalculation=ref("age", "CalcularEdad")),
    ])
    s.add("yearField", "BirthYear", parent="form",
          components=[comp("InputField", selectOnDown=ref("monthField", "InputField"))])
    s.add("monthField", "BirthMonth", parent="form",
          components=[comp("InputField", selectOnDown=ref("okButton", "Button"))])
    button(s, "okButton", "Ok", "form", [call("form", "Submit", "BirthDateForm")], "Ok")
    s.add("formMessage", "Message", parent="form", components=[comp("Text")])
    s.add("events", "EventSystem", components=[
        comp("EventSystem", firstSelectedGameObject=ref("yearField")),
        comp("InputNavigator", NavigationKeys=["Tab", "Return"]),
    ])
    if lists_levels:
        for level_no, (oid, bname, caption) in enumerate(PLAY_BUTTONS, start=1):
            button(s, oid, bname, "ui", [set_pref("LEVEL", level_no), set_pref("BANDERA", 0), load("AdBreak")], caption)
        button(s, "animations", "Animations", "ui", [load("AnimationDemo")], "Animations")
    button(s, "back", "BackToMenu", "ui", [set_pref("BANDERA", 1), load("AdBreak")], "Menu")
    return s


def animation_demo():
    """The demo panel fills the screen from the top-left corner, so it has a scene to itself."""
    s = Scene("AnimationDemo")
    actions(s)
    s.add("player", "Player", tag="Player", components=[
        comp("Animator", states=LOCOMOTION_STATES, initialState="Locomotion.Idle", transitions=LOCOMOTION_TRANSITIONS),
    ])
    s.add("camera", "MainCamera", tag="MainCamera", position=[0, 2, -5])
    s.add("demo", "Demo", components=[comp("demo", animator=ref("player", "Animator"))])
    s.add("ui", "UI")
    button(s, "back", "Back", "ui", [load("MainMenuEvo")], "Back")
    return s


def all_scenes():
    start = startup()
    return [start, menu(), ad_break(), privacy_choices(start)] + [level(*args) for args in LEVELS] + [animation_demo()]


def main(argv):
    import argparse
    parser = argparse.ArgumentParser(description="Writes the game's scene files (scenes/<Name>.json).")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when a committed scene file differs from what would be written")
    args = parser.parse_args(argv)
    scenes = all_scenes()
    if args.check:
        stale = [scene.path().name for scene in scenes if not scene.path().is_file()
                 or scene.path().read_text() != scene.text()]
        for name in stale:
            print(f"scenes/{name} is out of date: run scenes/tools/make_scenes.py and commit it", file=sys.stderr)
        return 1 if stale else 0
    for scene in scenes:
        print(scene.write().relative_to(SCENES.parent))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
