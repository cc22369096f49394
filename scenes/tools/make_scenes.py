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

    def write(self):
        path = SCENES / (self.name + ".json")
        text = json.dumps({"name": self.name, "objects": self.objects}, indent=2) + "\n"
        path.write_text(text)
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
        comp("CountryDetection", countryData=ref("detector", "CountryData"), autoStart=True,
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
    button(s, "paid", "PaidApp", "policy", [call("policy", "OpenPaidApp", "openurl")], "Full version")
    s.add("levels", "Levels")
    for level, (oid, name, caption) in enumerate([("playHouse", "PlayHouse", "House"), ("playTown", "PlayTown", "Town"),
                                                   ("playCastle", "PlayCastle", "Castle"),
                                                   ("playIsland", "PlayIsland", "Island"),
                                                   ("playBeach", "PlayBeach", "Beach")], start=1):
        button(s, oid, name, "levels", [set_pref("LEVEL", level), set_pref("BANDERA", 0), load("AdBreak")], caption)
    return s


def ad_break():
    s = Scene("AdBreak")
    s.add("router", "AdBreak", components=[comp("admobscene"), comp("showint")])
    return s


def main():
    scenes = [startup(), menu(), ad_break()]
    for scene in scenes:
        print(scene.write().relative_to(SCENES.parent))
    return 0


if __name__ == "__main__":
    sys.exit(main())
