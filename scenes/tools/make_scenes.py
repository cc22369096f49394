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


def set_active(path, active):
    return call("actions", "SetActive", "SceneActions", f"{path}={'true' if active else 'false'}")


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
    s.add("panel", "GDPRPanel", active=False, components=[
        comp("ConsentGate", atStart=True, byTheBookPanel=ref("book")), comp("NewOpenURL")])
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
    by_the_book_panel(s)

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


# Every text the by-the-book consent panel shows a player, in one place.
BY_THE_BOOK_TEXTS = {
    "title": "Your privacy",
    "explanation": "Ads keep this game free. Tell us your age and whether ads may be personalised for you. "
                   "You can change this at any time.",
    "ageQuestion": "I am {age} or older",
    "personalisedAds": "Personalised ads",
    "accept": "Accept",
    "rejectAll": "Reject all",
    "manageOptions": "Manage options",
    "privacyPolicy": "Privacy policy",
    "adNetworkPrivacy": "Ad network privacy",
    "close": "Close",
    "optionsTitle": "Manage options",
    "vendor": "Vendor: Google Advertising Products",
    "save": "Save choices",
    "back": "Back",
}
# The framework's purposes the game asks for: the standard name and a one-line description.
BY_THE_BOOK_PURPOSES = [
    (1, "Store and/or access information on a device",
     "Cookies and similar identifiers can be stored on and read from your device."),
    (2, "Use limited data to select advertising",
     "Ads can be chosen from limited data, such as this game and your rough location."),
    (3, "Create profiles for personalised advertising",
     "A profile of your interests can be built from your activity."),
    (4, "Use profiles to select personalised advertising",
     "Ads can be chosen for you from such a profile."),
    (7, "Measure advertising performance",
     "Data on the ads you see can be used to measure how well they work."),
    (9, "Understand audiences through statistics or combinations of data from different sources",
     "Reports on who sees ads and content can be made from your activity."),
    (10, "Develop and improve services",
     "Your activity can be used to improve this game and to build new features."),
]


def by_the_book_panel(s):
    """The consent panel as European regulators ask for it (style "by-the-book"): nothing
    pre-ticked, Reject all as prominent as Accept, a second layer with each purpose, and the
    country's age asked as one question. The panel as designed hands over to it."""
    t = BY_THE_BOOK_TEXTS
    s.add("book", "ConsentByTheBook", active=False, components=[comp("Canvas"), comp("NewOpenURL")])
    s.add("bookDim", "Dim", parent="book",
          components=[comp("Image", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], color=[0, 0, 0, 0.45])])

    def label(oid, name, parent, value, ui_rect, size=16, color=None, alignment="UpperLeft", bold=False):
        s.add(oid, name, parent=parent, components=[ui_rect, text(value, size, color, alignment, bold)])

    def toggle(oid, name, parent, ui_rect, cls, shown, size=18, **fields):
        s.add(oid, name, parent=parent, components=[comp("Toggle"), comp(cls, **fields), ui_rect])
        s.add(oid + "Caption", "Caption", parent=oid,
              components=[rect([-44, 0], [44, 0], anchor=(0, 0), anchor_max=(1, 1)),
                          text(shown, size, alignment="MiddleLeft")])

    def book_button(oid, name, parent, on_click, caption, ui_rect, color, size=17, bold=False, accept=False):
        components = [comp("AcceptButton", askedAge=True)] if accept else []
        s.add(oid, name, parent=parent, components=components + [comp("Button", onClick=on_click, color=color), ui_rect])
        s.add(oid + "Caption", "Caption", parent=oid,
              components=[text(caption, size, alignment="MiddleCenter", bold=bold)])

    # First layer.
    s.add("bookFirst", "First", parent="book")
    s.add("bookCard", "Dialog", parent="bookFirst",
          components=[comp("Image", sizeDelta=[620, 520], anchoredPosition=[0, 20], color=DIALOG, cornerRadius=18)])
    label("bookTitle", "Title", "bookFirst", t["title"], rect([560, 44], [0, 250]), 30, bold=True, alignment="MiddleLeft")
    label("bookText", "Explanation", "bookFirst", t["explanation"], rect([560, 80], [0, 186]), 16, MUTED)
    toggle("bookAge", "AgeQuestion", "bookFirst", rect([560, 40], [0, 120]), "ConsentAgeQuestion", t["ageQuestion"],
           m_Text=ref("bookAgeCaption", "Text"), caption=t["ageQuestion"])
    toggle("bookNpa", "PersonalisedAds", "bookFirst", rect([560, 40], [0, 74]), "ChangeSettings",
           t["personalisedAds"], m_Text=ref("bookNpaValue", "Text"))
    s.add("bookNpaValue", "Value", parent="bookNpa", components=[
        rect([260, 0], [0, 0], anchor=(1, 0), anchor_max=(1, 1), pivot=(1, 0.5)),
        comp("Text", fontSize=12, alignment="MiddleRight", color=[0.55, 0.6, 0.68], developerLabel=True)])
    # Accept and Reject all side by side, the same size and colour.
    book_button("bookAccept", "Accept", "bookFirst", [call("bookAccept", "CallAcceptButton", "AcceptButton"),
                                                      load("Menu")],
                t["accept"], rect([272, 52], [-144, 8]), ACCENT, 20, True, accept=True)
    book_button("bookReject", "RejectAll", "bookFirst", [call("bookReject", "CallRejectAllButton", "AcceptButton"),
                                                         load("Menu")],
                t["rejectAll"], rect([272, 52], [144, 8]), ACCENT, 20, True, accept=True)
    book_button("bookManage", "ManageOptions", "bookFirst",
                [set_active("ConsentByTheBook/First", False), set_active("ConsentByTheBook/Options", True)],
                t["manageOptions"], rect([560, 44], [0, -52]), NEUTRAL, 17)
    book_button("bookPrivacy", "PrivacyPolicy", "bookFirst", [call("book", "OpenPPURLNow", "NewOpenURL")],
                t["privacyPolicy"], rect([274, 36], [-143, -108]), NEUTRAL, 15)
    book_button("bookAdPrivacy", "AdNetworkPrivacy", "bookFirst", [call("book", "GooglePPURLNow", "NewOpenURL")],
                t["adNetworkPrivacy"], rect([274, 36], [143, -108]), NEUTRAL, 15)
    book_button("bookClose", "Close", "bookFirst", [call("book", "CloseAppNow", "NewOpenURL")],
                t["close"], rect([160, 38], [0, -180]), [0.42, 0.2, 0.22], 16)

    # Second layer: each purpose with its own toggle, off until the player turns it on.
    s.add("bookOptions", "Options", parent="book", active=False)
    s.add("bookOptionsCard", "Dialog", parent="bookOptions",
          components=[comp("Image", sizeDelta=[620, 590], anchoredPosition=[0, -15], color=DIALOG, cornerRadius=18)])
    label("bookOptionsTitle", "Title", "bookOptions", t["optionsTitle"], rect([580, 40], [0, 248]), 26, bold=True,
          alignment="MiddleLeft")
    for i, (purpose, name, description) in enumerate(BY_THE_BOOK_PURPOSES):
        y = 200 - i * 56
        toggle(f"bookPurpose{purpose}", f"Purpose{purpose}", "bookOptions", rect([580, 34], [0, y]), "PurposeToggle",
               name, 14, purpose=purpose)
        label(f"bookPurpose{purpose}Text", f"Purpose{purpose}Description", "bookOptions", description,
              rect([536, 18], [22, y - 26]), 12, MUTED)
    label("bookVendor", "Vendor", "bookOptions", t["vendor"], rect([580, 22], [0, -192]), 14)
    book_button("bookSave", "SaveChoices", "bookOptions",
                [call("bookSave", "CallSaveChoicesButton", "AcceptButton"), load("Menu")],
                t["save"], rect([272, 44], [-144, -250]), ACCENT, 18, True, accept=True)
    book_button("bookBack", "Back", "bookOptions",
                [set_active("ConsentByTheBook/Options", False), set_active("ConsentByTheBook/First", True)],
                t["back"], rect([272, 44], [144, -250]), NEUTRAL, 18)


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
    # The keys move the focus ring down the levels, the other games and the policy row (Tab or
    # Down; from the last back to the first) and Return or Space presses the button it is on.
    order = [oid for oid, _, _ in PLAY_BUTTONS] + ["tovelWorld", "brunda", "morven", "tovelHouse",
                                                    "privacy", "quit", "privacyChoices"]
    for oid, below in zip(order, order[1:]):
        set_fields(s, oid, "Button", selectOnDown=ref(below, "Button"))
    set_fields(s, "events", "EventSystem", submitKeys=["Return", "Space"])
    add_components(s, "events", comp("InputNavigator", NavigationKeys=["Tab", "Down"]))
    return s


def privacy_choices(startup_scene):
    """The consent panel of the start-up scene on its own, shown at once: the toggles start from
    the stored choices, and its accept leads to the menu as on the first start. Its Close goes
    back to the menu the player came from instead of quitting the game."""
    s = Scene("PrivacyChoices")
    actions(s)
    s.add("events", "EventSystem", components=[comp("EventSystem")])
    ids = {"panel", "book"}
    for obj in startup_scene.objects:
        if obj["id"] in ids or obj.get("parent") in ids:
            ids.add(obj["id"])
            copy = json.loads(json.dumps(obj))
            # The panel is shown at once; the by-the-book one only when the settings ask for it.
            if obj["id"] == "panel":
                copy.pop("active", None)
            s.objects.append(copy)
    set_fields(s, "panel", "ConsentGate", atStart=False)
    set_fields(s, "close", "Button", onClick=[call("actions", "LoadPreviousScene", "SceneActions", "Menu")])
    set_fields(s, "bookClose", "Button", onClick=[call("actions", "LoadPreviousScene", "SceneActions", "Menu")])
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
    s.add("controller", "GameController", components=[comp("GameController", m_Player=ref("player"))])
    # Behind and above the player wherever it walks or sits, as the rider's camera rides behind
    # the rider; after the controller, so it follows each frame's step in the same frame.
    s.add("camera", "MainCamera", tag="MainCamera", position=[start[0], start[1] + 2, start[2] - 5],
          components=[comp("FollowCamera", target=ref("player"), offset=[0, 2, -5])])
    mount_at = [start[0] + 3, 0, start[2]]
    s.add("mount", "Horse", position=mount_at, components=[comp("switchhorse")])
    # What takes over once Ride has removed the player and the camera: the player on the horse,
    # steered by its own controller (so it moves the way it faces), and a camera riding behind it.
    s.add("rider", "Rider", tag="Player", active=False, position=mount_at,
          components=[comp("GameController", m_Player=ref("rider"))])
    s.add("riderModel", "Model", parent="rider", components=[comp("AnimationPlayer")])
    s.add("riderCamera", "Camera", parent="rider", tag="MainCamera", position=[0, 3, -6])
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
    # The standing horse and the on-foot controls and controller give way to the rider; Ride
    # goes too, as a second press would remove the rider and its camera.
    button(s, "ride", "Ride", "ui", [call("mount", "SwitchOn", "switchhorse")] +
           [set_active(path, False) for path in ["Horse", "GameController", "UI/Seat", "UI/Sleep", "UI/Cook"]] +
           [set_active("Rider", True), set_active("UI/Ride", False)], "Ride")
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
        # The privacy choices stay within reach once a level was played.
        button(s, "privacyChoices", "PrivacyChoices", "ui", [load("PrivacyChoices")], "Privacy choices")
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


# ---------------------------------------------------------------------------------------------
# Dressing: how the scenes look. Canvases, rectangles, colours, shapes and the camera views are
# added here to the objects the functions above make, so the game's wiring stays readable there.
# Rectangles are in canvas units (1280 x 720 reference), y up, relative to the parent's.

# Dark enough for white captions at 5:1.
ACCENT = [0.11, 0.38, 0.76]
NEUTRAL = [0.24, 0.27, 0.34]
DIALOG = [0.11, 0.125, 0.17, 0.97]
MUTED = [0.72, 0.76, 0.83]


def find(scene, oid):
    for obj in scene.objects:
        if obj["id"] == oid:
            return obj
    raise KeyError(f"{scene.name}: no object {oid}")


def add_components(scene, oid, *components):
    find(scene, oid)["components"].extend(components)


def component(scene, oid, cls):
    for c in find(scene, oid)["components"]:
        if c["class"] == cls:
            return c
    raise KeyError(f"{scene.name}: {oid} has no {cls}")


def set_fields(scene, oid, cls, **fields):
    component(scene, oid, cls).setdefault("fields", {}).update(fields)


def rect(size, pos=(0, 0), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    """A UiRect: `size` (size delta), `pos` (anchored position), anchors and pivot."""
    fields = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
              "pivot": list(pivot or anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)}
    return comp("UiRect", **fields)


def stretch(inset=0):
    """Fills the parent, `inset` units in from each edge."""
    return rect([-2 * inset, -2 * inset], anchor=(0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5))


def text(value, size=18, color=None, alignment="MiddleLeft", bold=False):
    fields = {"text": value, "fontSize": size, "alignment": alignment}
    if color is not None:
        fields["color"] = color
    if bold:
        fields["bold"] = True
    return comp("Text", **fields)


def style_caption(scene, button_oid, size=18, bold=False, alignment="MiddleCenter"):
    fields = {"fontSize": size, "alignment": alignment}
    if bold:
        fields["bold"] = True
    set_fields(scene, button_oid + "Caption", "Text", **fields)


def place_button(scene, oid, ui_rect, color=None, size=18, bold=False):
    add_components(scene, oid, ui_rect)
    if color is not None:
        set_fields(scene, oid, "Button", color=color)
    if any(o["id"] == oid + "Caption" for o in scene.objects):
        style_caption(scene, oid, size, bold)


def dress_startup(s):
    # The globe, seen from its +z side so that east is to the right; the camera sits to one
    # side so the globe shows beside the consent dialog.
    globe = find(s, "globe")
    globe["position"] = [0, 3, 6]
    add_components(s, "globe", comp("SphereShape", radius=3.0, color=[0.25, 0.58, 0.95]))
    s.add("marker", "Marker", parent="locator", position=[0, 0, 3.0],
          components=[comp("SphereShape", radius=0.22, color=[0.95, 0.25, 0.22])])
    s.add("pin", "Pin", parent="locator", position=[0, 0, 3.35], euler=[90, 0, 0],
          components=[comp("CapsuleShape", radius=0.08, height=0.7, color=[0.95, 0.85, 0.3])])
    # On a portrait screen the dialog fills the middle: the globe shows above it instead.
    s.add("camera", "MainCamera", tag="MainCamera", position=[13.1, 3.6, 23.3], euler=[2, 180, 0],
          components=[comp("OrientationPose", portraitPosition=[0, 3, 37], portraitEuler=[19, 180, 0])])

    # The consent panel is its own canvas: a dialog in the middle of the screen.
    add_components(s, "panel", comp("Canvas"))
    panel = find(s, "panel")
    objects = s.objects
    first_child = next(i for i, o in enumerate(objects) if o.get("parent") == "panel")
    # The dim backdrop and the dialog card go first, so the controls draw over them.
    backdrop = [
        {"id": "panelDim", "name": "Dim", "parent": "panel",
         "components": [comp("Image", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], color=[0, 0, 0, 0.45])]},
        {"id": "panelCard", "name": "Dialog", "parent": "panel",
         "components": [comp("Image", sizeDelta=[620, 540], anchoredPosition=[0, -25], color=DIALOG, cornerRadius=18)]},
        {"id": "panelTitle", "name": "Title", "parent": "panel",
         "components": [rect([560, 44], [0, 200]), text("Your privacy", 30, bold=True)]},
        {"id": "panelText", "name": "Explanation", "parent": "panel",
         "components": [rect([560, 64], [0, 146]),
                        text("Ads keep this game free. Tell us your age and whether ads may be "
                             "personalised for you. You can change this at any time.", 16, MUTED, "UpperLeft")]},
    ]
    objects[first_child:first_child] = backdrop
    assert panel is find(s, "panel")
    for i, oid in enumerate(["age13", "age16", "npa"]):
        add_components(s, oid, rect([560, 40], [0, 80 - i * 48]))
        add_components(s, oid + "Caption", rect([-44, 0], [44, 0], anchor=(0, 0), anchor_max=(1, 1)))
        set_fields(s, oid + "Caption", "Text", fontSize=19, alignment="MiddleLeft")
        add_components(s, oid + "Value", rect([260, 0], [0, 0], anchor=(1, 0), anchor_max=(1, 1), pivot=(1, 0.5)))
        # The stored value, for the developer: written, drawn only when a run asks for it.
        set_fields(s, oid + "Value", "Text", fontSize=12, alignment="MiddleRight", color=[0.55, 0.6, 0.68],
                   developerLabel=True)
    add_components(s, "accept", rect([560, 52], [0, -78]))
    set_fields(s, "accept", "Button", color=[0.16, 0.62, 0.38])
    style_caption(s, "accept", 21, bold=True)
    for i, oid in enumerate(["privacy", "terms", "adPrivacy", "enginePrivacy"]):
        place_button(s, oid, rect([274, 36], [-143 + (i % 2) * 286, -140 - (i // 2) * 44]), NEUTRAL, 15)
    place_button(s, "close", rect([160, 38], [0, -250]), [0.42, 0.2, 0.22], 16)


def dress_menu(s):
    s.objects.insert(0, {"id": "backdrop", "name": "Backdrop", "components": [
        comp("Canvas"),
        comp("Image", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], color=[0.09, 0.11, 0.17]),
    ]})
    # Headings span the screen less a margin, so a narrow screen keeps them whole.
    s.objects.insert(1, {"id": "title", "name": "Title", "parent": "backdrop", "components": [
        rect([-48, 60], [0, -70], anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)),
        text("Choose a level", 40, alignment="MiddleCenter", bold=True)]})
    s.objects.insert(2, {"id": "subtitle", "name": "Subtitle", "parent": "backdrop", "components": [
        rect([-48, 30], [0, -120], anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)),
        text("Five places to explore", 18, MUTED, alignment="MiddleCenter")]})
    for oid in ["levels", "moreGames", "policy"]:
        add_components(s, oid, comp("Canvas"))
    # The canvas keeps the screen's shape: a wide screen is 644 units high, a tall one 644 wide.
    # Button i's centre lies 190 + 78 i units below the top at 720 units of height and moves by
    # (1 + i) / 16 of any other height: the list fits between the headings and "More games" on
    # a wide screen and spreads out on a tall one. Sixteenths keep the numbers exact.
    for i, (oid, _, _) in enumerate(PLAY_BUTTONS):
        share = (1 + i) / 16
        place_button(s, oid, rect([380, 62], [0, -(190 + 78 * i - 720 * share)], anchor=(0.5, 1 - share), pivot=(0.5, 0.5)),
                     ACCENT, 24, bold=True)
    captions = {"tovelWorld": "Tovel World", "brunda": "Brunda", "morven": "Morven", "tovelHouse": "Tovel House"}
    s.objects.insert(next(i for i, o in enumerate(s.objects) if o.get("parent") == "moreGames"),
                     {"id": "moreGamesTitle", "name": "Title", "parent": "moreGames", "components": [
                         rect([-48, 26], [0, 88], anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)),
                         text("More games", 16, MUTED, "MiddleCenter")]})
    # The row's buttons are 100 units plus 90/1280 of the screen's width wide, 10 apart: 190 at
    # 1280 units, 145 on a screen 644 units wide, where the row still fits.
    share = 90 / 1280
    for i, oid in enumerate(["tovelWorld", "brunda", "morven", "tovelHouse"]):
        centre = 0.5 + (i - 1.5) * share
        s.add(oid + "Caption", "Caption", parent=oid, components=[text(captions[oid], 16, alignment="MiddleCenter")])
        place_button(s, oid, rect([100, 44], [(i - 1.5) * 110, 40], anchor=(centre - share / 2, 0),
                                  anchor_max=(centre + share / 2, 0), pivot=(0.5, 0.5)), NEUTRAL, 16)
    # The policy row, top right; any button added there later lines up too.
    row = [o["id"] for o in s.objects if o.get("parent") == "policy" and
           any(c["class"] == "Button" for c in o["components"])]
    for i, oid in enumerate(reversed(row)):
        place_button(s, oid, rect([170, 40], [-24 - i * 182, -24], anchor=(1, 1), pivot=(1, 1)), NEUTRAL, 15)


def dress_ad_break(s):
    s.add("backdrop", "Backdrop", components=[
        comp("Canvas"),
        comp("Image", anchorMin=[0, 0], anchorMax=[1, 1], sizeDelta=[0, 0], color=[0.07, 0.08, 0.11]),
    ])
    s.add("loadingText", "Loading", parent="backdrop",
          components=[rect([600, 40]), text("Loading\u2026", 26, MUTED, "MiddleCenter")])


SPOTS = [[2.972015, -0.76, 23.731], [-11.85, 6.275482, 19.08318], [-11.71318, -0.7805176, 14.69918]]


def dress_level(s, start):
    find(s, "camera")["euler"] = [14, 0, 0]
    s.add("ground", "Ground", position=[start[0], -0.1, start[2] + 15],
          components=[comp("BoxShape", size=[90, 0.2, 90], color=[0.36, 0.55, 0.33])])
    model = find(s, "model")
    model["position"] = [0, 0.9, 0]
    add_components(s, "model", comp("CapsuleShape", radius=0.35, height=1.8, color=[0.95, 0.55, 0.2]))
    s.add("visor", "Visor", parent="model", position=[0, 0.45, 0.3],
          components=[comp("BoxShape", size=[0.42, 0.16, 0.12], color=[0.2, 0.22, 0.3])])
    s.add("horseBody", "Body", parent="mount", position=[0, 1.1, 0],
          components=[comp("BoxShape", size=[0.7, 0.8, 1.9], color=[0.55, 0.36, 0.22])])
    s.add("horseHead", "Head", parent="mount", position=[0, 1.75, 1.05],
          components=[comp("BoxShape", size=[0.4, 0.5, 0.7], color=[0.5, 0.32, 0.2])])
    for leg, (x, z) in enumerate([(-0.25, -0.7), (0.25, -0.7), (-0.25, 0.7), (0.25, 0.7)], start=1):
        s.add(f"horseLeg{leg}", f"Leg{leg}", parent="mount", position=[x, 0.35, z],
              components=[comp("BoxShape", size=[0.16, 0.7, 0.16], color=[0.4, 0.26, 0.16])])
    # The rider's horse looks like the standing one, with the player seated on it.
    find(s, "riderCamera")["euler"] = [16, 0, 0]
    for obj in [o for o in s.objects if o.get("parent") == "mount"]:
        s.add("rider" + obj["id"][len("horse"):], obj["name"], parent="rider", position=obj["position"],
              components=json.loads(json.dumps(obj["components"])))
    find(s, "riderModel")["position"] = [0, 2.05, -0.15]
    add_components(s, "riderModel", comp("CapsuleShape", radius=0.3, height=1.3, color=[0.95, 0.55, 0.2]))
    s.add("riderVisor", "Visor", parent="riderModel", position=[0, 0.3, 0.26],
          components=[comp("BoxShape", size=[0.38, 0.14, 0.12], color=[0.2, 0.22, 0.3])])
    for i, (x, y, z) in enumerate(SPOTS, start=1):
        y = max(y, 0.0)
        s.add(f"spot{i}", f"Spot{i}", position=[x, y + 0.03, z],
              components=[comp("BoxShape", size=[1.4, 0.06, 1.4], color=[0.95, 0.85, 0.3])])
        s.add(f"spotMarker{i}", f"SpotMarker{i}", position=[x, y + 1.4, z],
              components=[comp("SphereShape", radius=0.2, color=[0.95, 0.85, 0.3])])
    for obj in [o for o in s.objects if o["id"].startswith("sign")]:
        add_components(s, obj["id"], comp("QuadShape", size=[1.8, 1.1], color=[0.93, 0.9, 0.82]))
        s.add(obj["id"] + "Frame", "Frame", parent=obj["id"], position=[0, 0, -0.04],
              components=[comp("BoxShape", size=[1.95, 1.25, 0.06], color=[0.45, 0.3, 0.2])])

    # Scenery around the start, the same in every level.
    for i, (dx, dz) in enumerate([(-7, 6), (-9, 14), (8, 12), (11, 20), (-4, 22), (4, 28), (-12, 26)], start=1):
        x, z = start[0] + dx, start[2] + dz
        s.add(f"tree{i}", f"Tree{i}", position=[x, 0, z], components=[])
        s.add(f"tree{i}Trunk", "Trunk", parent=f"tree{i}", position=[0, 0.8, 0],
              components=[comp("CapsuleShape", radius=0.18, height=1.6, color=[0.45, 0.3, 0.18])])
        s.add(f"tree{i}Crown", "Crown", parent=f"tree{i}", position=[0, 2.2, 0],
              components=[comp("SphereShape", radius=1.1, color=[0.2, 0.55, 0.25])])
    for i, (dx, dz, w, h, d) in enumerate([(-14, 18, 5, 3.5, 4), (14, 26, 4, 5, 5), (2, 36, 8, 4, 4)], start=1):
        x, z = start[0] + dx, start[2] + dz
        s.add(f"house{i}", f"House{i}", position=[x, h / 2, z],
              components=[comp("BoxShape", size=[w, h, d], color=[0.86, 0.8, 0.7])])
        s.add(f"house{i}Roof", "Roof", parent=f"house{i}", position=[0, h / 2 + 0.35, 0],
              components=[comp("BoxShape", size=[w + 0.4, 0.7, d + 0.4], color=[0.7, 0.3, 0.25])])

    add_components(s, "ui", comp("Canvas"))
    set_fields(s, "healthBack", "Image", anchorMin=[0.5, 1], anchorMax=[0.5, 1], pivot=[0.5, 1],
               anchoredPosition=[0, -24], sizeDelta=[208, 28], color=[0.05, 0.06, 0.08, 0.75], cornerRadius=14)
    # The bar's full width stays the one the level sets; it shrinks toward its left end.
    set_fields(s, "healthFore", "Image", anchorMin=[0, 0.5], anchorMax=[0, 0.5], pivot=[0, 0.5],
               anchoredPosition=[4, 0], color=[0.32, 0.82, 0.42], cornerRadius=10)
    actions_column = [oid for oid in ["seat", "sleep", "cook", "ride"] if any(o["id"] == oid for o in s.objects)]
    for i, oid in enumerate(actions_column):
        place_button(s, oid, rect([200, 46], [-24, -90 - i * 56], anchor=(1, 1), pivot=(1, 1)), NEUTRAL, 18)
    place_button(s, "back", rect([150, 46], [-24, -24], anchor=(1, 1), pivot=(1, 1)), ACCENT, 18, bold=True)
    add_components(s, "form", comp("Image", anchorMin=[0, 0], anchorMax=[0, 0], pivot=[0, 0],
                                   anchoredPosition=[24, 24], sizeDelta=[330, 222], color=DIALOG, cornerRadius=14))
    # What is wrong with a typed date, between the title and the fields, with room for two lines.
    add_components(s, "formMessage", rect([290, 34], [20, 128], anchor=(0, 0), pivot=(0, 0)))
    set_fields(s, "formMessage", "Text", fontSize=13, color=[0.98, 0.55, 0.5])
    s.add("formTitle", "Title", parent="form",
          components=[rect([290, 30], [20, -14], anchor=(0, 1), pivot=(0, 1)), text("Birth date", 19, bold=True)])
    for oid, label, x, width in [("yearField", "Year", 20, 150), ("monthField", "Month", 186, 124)]:
        add_components(s, oid, rect([width, 40], [x, 60], anchor=(0, 0), pivot=(0, 0)))
        # Named for their field: one path each for scripts.
        s.add(oid + "Label", label + "Label", parent="form",
              components=[rect([width, 20], [x, 104], anchor=(0, 0), pivot=(0, 0)), text(label, 14, MUTED)])
    place_button(s, "okButton", rect([290, 36], [20, 14], anchor=(0, 0), pivot=(0, 0)), ACCENT, 17, bold=True)
    if any(o["id"] == "privacyChoices" for o in s.objects):
        # Above the birth-date form, clear of the level row along the bottom.
        place_button(s, "privacyChoices", rect([200, 40], [24, 258], anchor=(0, 0), pivot=(0, 0)), NEUTRAL, 15)
    if any(o["id"] == "playHouse" for o in s.objects):
        row = [oid for oid, _, _ in PLAY_BUTTONS] + [oid for oid in ["animations"] if any(o["id"] == oid for o in s.objects)]
        for i, oid in enumerate(reversed(row)):
            place_button(s, oid, rect([140, 46], [-24 - i * 150, 24], anchor=(1, 0), pivot=(1, 0)), ACCENT, 18)


def dress_animation_demo(s):
    add_components(s, "player", comp("CapsuleShape", radius=0.35, height=1.8, color=[0.95, 0.55, 0.2]))
    find(s, "player")["position"] = [0, 0.9, 0]
    find(s, "camera")["euler"] = [10, 0, 0]
    s.add("ground", "Ground", position=[0, -0.1, 0],
          components=[comp("BoxShape", size=[30, 0.2, 30], color=[0.36, 0.55, 0.33])])
    # The demo panel's box spans the screen and dims what lies below it: the canvas goes over it,
    # so that Back stays readable (and does not look disabled).
    add_components(s, "ui", comp("Canvas", overGui=True))
    # Bottom right, clear of the panel's buttons along the top and its caption in the middle.
    place_button(s, "back", rect([150, 46], [-24, 24], anchor=(1, 0), pivot=(1, 0)), ACCENT, 18, bold=True)


def all_scenes():
    start = startup()
    dress_startup(start)
    menu_scene = menu()
    dress_menu(menu_scene)
    ad_break_scene = ad_break()
    dress_ad_break(ad_break_scene)
    levels = [level(*args) for args in LEVELS]
    for scene, (_, level_start, _, _) in zip(levels, LEVELS):
        dress_level(scene, level_start)
    demo = animation_demo()
    dress_animation_demo(demo)
    return [start, menu_scene, ad_break_scene, privacy_choices(start)] + levels + [demo]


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
