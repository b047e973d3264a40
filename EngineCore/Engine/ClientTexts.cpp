/*
 * Feeds the client's built-in interface texts into a localization object. The caller first hands
 * over the target with SetClientTextsTarget, then RegisterClientTexts walks the constant table and
 * passes it each row; ClientOptions::EnumerateDisplayModes makes the two calls in that order. The
 * table can also be read row by row through the count and index functions, which need no target.
 * Some literals are split, as in "Fran\xE7" "ais", because a hex escape takes in every hex digit
 * after it and the "a" would become part of the character code; a new text with such a letter
 * after an escape needs the same split.
 */
#include "EngineCore/Engine/ClientTexts.h"
#include "EngineCore/HighLevel/Xml/Localization.h"
#include "EngineCore/LowLevel/Core/String.h"

namespace Corvane { namespace ClientCore {

namespace {

// Registered in this order: the language descriptions first (a language takes translations only
// once declared), then French, US English and the fallback language. Bytes above 0x7F are
// Windows-1252 characters.
const ClientText aClientTexts[] =
{
    { 0, "_Localization", "Short_Language_Description_1", "FR" },
    { 0, "_Localization", "Short_Language_Description_2", "US" },
    { 0, "_Localization", "Short_Language_Description_3", "Unknown" },
    { 0, "_Localization", "Long_Language_Description_1", "Fran\xE7" "ais" },
    { 0, "_Localization", "Long_Language_Description_2", "English" },
    { 0, "_Localization", "Long_Language_Description_3", "Unknown" },
    { 1, "Console", "Copy to Clipbloard", "Copier vers le presse-papier" },
    { 1, "Console", "Hide", "Cacher" },
    { 1, "VelmoLauncher", "Demo", "Applications" },
    { 1, "VelmoLauncher", "Options", "Options" },
    { 1, "VelmoLauncher", "Quitter", "Quitter" },
    { 1, "VelmoLauncher", "Back", "Retour" },
    { 1, "Menu_Options", "FullScreen", "Plein \xE9" "cran" },
    { 1, "Menu_Options", "Mute", "Muet" },
    { 1, "Menu_Options", "Music", "Musique" },
    { 1, "Menu_Options", "Options...", "Options..." },
    { 1, "Menu_Options", "About Quarryfen...", "A propos de Fenlux Player..." },
    { 1, "ClientCore_Error", "Quarryfen Engine Error", "Erreur Quarryfen" },
    { 1, "ClientCore_Error", "An application is already running", "Ce plugin est dej\xE0 en cours d'utilisation." },
    { 1, "ClientCore_Error", "Unexpected Error occured", "Une erreur inattendue s'est produite. Si le probl\xE8me persiste, contactez un responsable informatique." },
    { 1, "ClientCore_Error", "Cannot authenticate to server", "Impossible de s'authentifier aupr\xE8s du serveur" },
    { 1, "ClientCore_Error", "Cannot create Graphics Device", "Votre mat\xE9riel ne permet pas d'afficher des graphismes 3D en temps r\xE9" "el. Tentez de mettre \xE0 jour vos pilotes d'affichage." },
    { 1, "ClientCore_Error", "Cannot load Application", "Impossible de charger l'application" },
    { 1, "ClientCore_Error", "Cannot connect to proxy server", "Impossible de se connecter au serveur proxy" },
    { 1, "ClientCore_Error", "Need Authentification for Proxy Connection", "Le serveur proxy requiert une authentification" },
    { 1, "ClientCore_Error", "Proxy Connection Denied", "Connexion au serveur proxy refus\xE9" "e" },
    { 1, "ClientCore_Error", "Unable to connect to", "Impossible de se connecter \xE0" },
    { 1, "ClientCore_Error", "No Application File specified", "Aucun fichier sp\xE9" "cifi\xE9 pour le chargement de l'application" },
    { 1, "ClientCore_Error", "Local File doesn't exist", "Ce fichier local n'existe pas" },
    { 1, "ClientCore_Error", "Cannot create connection", "Impossible de cr\xE9" "er la connexion" },
    { 1, "ClientCore_Error", "Distant File doesn't exist", "Ce fichier distant n'existe pas" },
    { 1, "ClientCore_Error", "Malformed network configuration", "Fichier de configuration r\xE9seau corrompu" },
    { 1, "ClientCore_Error", "server declaration missing", "D\xE9" "claration du serveur manquante" },
    { 1, "ClientCore_Error", "server type missing", "Type du serveur manquant" },
    { 1, "ClientCore_Error", "Server owner missing", "Utilisateur du serveur manquant" },
    { 1, "ClientCore_Error", "Server address missing", "Adresse du serveur manquant" },
    { 1, "ClientCore_Error", "User declaration missing", "D\xE9" "claration des utilisateurs manquante" },
    { 1, "ClientCore_Error", "User id missing", "Identification d'utilisateurs manquante" },
    { 1, "ClientCore_Error", "User connection missing", "Connexion d'utilisateur manquante" },
    { 1, "ClientCore_Error", "No Information Server set", "Information sur le serveur manquante" },
    { 1, "ClientCore_Error", "No connection set for user", "Aucune connexion \xE9tablie pour l'utilisateur" },
    { 1, "ClientCore_Error", "Application CRC Failed", "V\xE9rification CRC de l'application a echou\xE9" "e" },
    { 1, "ClientCore_Error", "Unable to load data file", "Impossible de charger le fichier" },
    { 1, "ClientCore_Error", "Disconnect by server", "La connexion au serveur a \xE9t\xE9 arr\xE9t\xE9" "e" },
    { 1, "ClientCore_Error", "Disconnect from server", "La connexion au serveur a \xE9t\xE9 perdue" },
    { 1, "ClientCore_Error", "Cannot connect to server", "Impossible de se connecter au serveur" },
    { 1, "ClientCore_Message", "Some changes will be effective at next use of this plugin", "Certains changements ne seront effectifs qu'au prochain d\xE9marrage du plugin." },
    { 2, "Console", "Copy to Clipboard", "Copy to Clipboard" },
    { 2, "Console", "Hide", "Hide" },
    { 2, "About", "Version", "ver. 2.2.0.0" },
    { 2, "About", "Web : http://www.quarryfen.example", "Web : http://www.quarryfen.example" },
    { 2, "About", "Contact : contact@quarryfen.example", "Contact : contact@quarryfen.example" },
    { 2, "VelmoLauncher", "Demo", "Applications" },
    { 2, "VelmoLauncher", "Options", "Options" },
    { 2, "VelmoLauncher", "Quitter", "Quit" },
    { 2, "VelmoLauncher", "Back", "Back" },
    { 2, "Menu_Options", "FullScreen", "FullScreen" },
    { 2, "Menu_Options", "Mute", "Mute" },
    { 2, "Menu_Options", "Music", "Music" },
    { 2, "Menu_Options", "Options...", "Options..." },
    { 2, "Menu_Options", "About Quarryfen...", "About Fenlux Player..." },
    { 2, "ClientCore_Error", "Quarryfen Engine Error", "Quarryfen Engine Error" },
    { 2, "ClientCore_Error", "An application is already running", "An application is already running" },
    { 2, "ClientCore_Error", "Unexpected Error occured", "An unexpected error occured. if the problem persists, contact your system administrator." },
    { 2, "ClientCore_Error", "Cannot authenticate to server", "Cannot authenticate to server" },
    { 2, "ClientCore_Error", "Cannot create Graphics Device", "Sorry, but your hardware is too old, or your drivers not up-to-date to handle realtime 3D graphics." },
    { 2, "ClientCore_Error", "Cannot load Application", "Cannot load Application" },
    { 2, "ClientCore_Error", "Cannot connect to proxy server", "Cannot connect to proxy server" },
    { 2, "ClientCore_Error", "Need Authentification for Proxy Connection", "Need Authentification for Proxy Connection" },
    { 2, "ClientCore_Error", "Proxy Connection Denied", "Proxy Connection Denied" },
    { 2, "ClientCore_Error", "Unable to connect to", "Unable to connect to" },
    { 2, "ClientCore_Error", "No Application File specified", "No Application File specified" },
    { 2, "ClientCore_Error", "Local File doesn't exist", "Local File doesn't exist" },
    { 2, "ClientCore_Error", "Cannot create connection", "Cannot create connection" },
    { 2, "ClientCore_Error", "Distant File doesn't exist", "Distant File doesn't exist" },
    { 2, "ClientCore_Error", "Malformed network configuration", "Malformed network configuration" },
    { 2, "ClientCore_Error", "server declaration missing", "Server declaration missing" },
    { 2, "ClientCore_Error", "server type missing", "Server type missing" },
    { 2, "ClientCore_Error", "Server owner missing", "Server owner missing" },
    { 2, "ClientCore_Error", "Server address missing", "Server address missing" },
    { 2, "ClientCore_Error", "User declaration missing", "User declaration missing" },
    { 2, "ClientCore_Error", "User id missing", "User id missing" },
    { 2, "ClientCore_Error", "User connection missing", "User connection missing" },
    { 2, "ClientCore_Error", "No Information Server set", "No Information Server set" },
    { 2, "ClientCore_Error", "No connection set for user", "No connection set for user" },
    { 2, "ClientCore_Error", "Application CRC Failed", "Application CRC Failed" },
    { 2, "ClientCore_Error", "Unable to load data file", "Unable to load data file" },
    { 2, "ClientCore_Error", "Disconnect by server", "Disconnect by server" },
    { 2, "ClientCore_Error", "Disconnect from server", "Disconnect from server" },
    { 2, "ClientCore_Error", "Cannot connect to server", "Cannot connect to server" },
    { 2, "ClientCore_Message", "Some changes will be effective at next use of this plugin", "Some changes will be effective at next use of this plugin" },
    { 3, "Console", "Copy to Clipboard", "Copy to Clipboard" },
    { 3, "Console", "Hide", "Hide" },
    { 3, "About", "Version", "ver. 2.2.0.0" },
    { 3, "About", "Web : http://www.quarryfen.example", "Web : http://www.quarryfen.example" },
    { 3, "About", "Contact : contact@quarryfen.example", "Contact : contact@quarryfen.example" },
    { 3, "VelmoLauncher", "Demo", "Applications" },
    { 3, "VelmoLauncher", "Options", "Options" },
    { 3, "VelmoLauncher", "Quitter", "Quit" },
    { 3, "VelmoLauncher", "Back", "Back" },
    { 3, "Menu_Options", "FullScreen", "FullScreen" },
    { 3, "Menu_Options", "Music", "Music" },
    { 3, "Menu_Options", "Options...", "Options..." },
    { 3, "Menu_Options", "About Quarryfen...", "About  Fenlux Player..." },
    { 3, "Menu_Options", "Sound Effect", "Sound Effect" },
    { 3, "Menu_Options", "Send Log", "Send Log" },
    { 3, "Menu_Options", "Show Log", "Show Log" },
    { 3, "Menu_Options", "Video", "Video" },
    { 3, "Menu_Options", "Sound", "Sound" },
    { 3, "Menu_Options", "Tools", "Tools" },
    { 3, "Menu_Options", "Options", "Fenlux Web Player Options" },
    { 3, "Menu_Options", "Online support", "Online support" },
    { 3, "Menu_Options", "Ok", "Ok" },
    { 3, "Menu_Options", "Cancel", "Cancel" },
    { 3, "ClientCore_Error", "Quarryfen Engine Error", "Quarryfen Engine Error" },
    { 3, "ClientCore_Error", "An application is already running", "An application is already running" },
    { 3, "ClientCore_Error", "Unexpected Error occured", "An unexpected error occured. if the problem persists, contact your system administrator." },
    { 3, "ClientCore_Error", "Cannot authenticate to server", "Cannot authenticate to server" },
    { 3, "ClientCore_Error", "Cannot create Graphics Device", "Sorry, but your hardware is too old, or your drivers not up-to-date to handle realtime 3D graphics." },
    { 3, "ClientCore_Error", "Cannot load Application", "Cannot load Application" },
    { 3, "ClientCore_Error", "Cannot connect to proxy server", "Cannot connect to proxy server" },
    { 3, "ClientCore_Error", "Need Authentification for Proxy Connection", "Need Authentification for Proxy Connection" },
    { 3, "ClientCore_Error", "Proxy Connection Denied", "Proxy Connection Denied" },
    { 3, "ClientCore_Error", "Unable to connect to", "Unable to connect to" },
    { 3, "ClientCore_Error", "No Application File specified", "No Application File specified" },
    { 3, "ClientCore_Error", "Local File doesn't exist", "Local File doesn't exist" },
    { 3, "ClientCore_Error", "Cannot create connection", "Cannot create connection" },
    { 3, "ClientCore_Error", "Distant File doesn't exist", "Distant File doesn't exist" },
    { 3, "ClientCore_Error", "Malformed network configuration", "Malformed network configuration" },
    { 3, "ClientCore_Error", "server declaration missing", "Server declaration missing" },
    { 3, "ClientCore_Error", "server type missing", "Server type missing" },
    { 3, "ClientCore_Error", "Server owner missing", "Server owner missing" },
    { 3, "ClientCore_Error", "Server address missing", "Server address missing" },
    { 3, "ClientCore_Error", "User declaration missing", "User declaration missing" },
    { 3, "ClientCore_Error", "User id missing", "User id missing" },
    { 3, "ClientCore_Error", "User connection missing", "User connection missing" },
    { 3, "ClientCore_Error", "No Information Server set", "No Information Server set" },
    { 3, "ClientCore_Error", "No connection set for user", "No connection set for user" },
    { 3, "ClientCore_Error", "Application CRC Failed", "Application CRC Failed" },
    { 3, "ClientCore_Error", "Unable to load data file", "Unable to load data file" },
    { 3, "ClientCore_Error", "Disconnect by server", "Disconnect by server" },
    { 3, "ClientCore_Error", "Disconnect from server", "Disconnect from server" },
    { 3, "ClientCore_Error", "Cannot connect to server", "Cannot connect to server" },
    { 3, "ClientCore_Message", "Some changes will be effective at next use of this plugin", "Some changes will be effective at next use of this plugin" },
};

// The one piece of changing state in this code: where RegisterClientTexts sends the rows. It is
// null until SetClientTextsTarget is called, and null means there is nowhere to register. The
// object is borrowed and never deleted here, so it has to outlive each registration made through
// it. Being in the unnamed namespace, the pointer can be changed from other code only through
// SetClientTextsTarget.
EngineCore::Localization *pClientTextsTarget = nullptr;

} // namespace

// Only remembers the object; no text is registered until RegisterClientTexts runs. Calling it
// after the registration would therefore leave the new target without texts until the next
// registration. Passing null is allowed and turns later registrations into calls that do nothing,
// which is the way to let go of a target before it is destroyed.
void SetClientTextsTarget( EngineCore::Localization *pTarget )
{
    // Replaces the earlier target without touching it: texts already registered there are not
    // withdrawn, and the earlier object is not freed, since this code never owned it.
    pClientTextsTarget = pTarget;
}

// Sends the whole table to the current target on every call; nothing records that a target has
// been served before, so a second call passes all the rows again. There is no return value, so a
// caller that must know whether the texts were delivered has to make sure itself that a target was
// set.
void RegisterClientTexts( )
{
    // Without a target the call ends quietly, and the loop below may use the pointer unchecked.
    // EnumerateDisplayModes registers only when the Kernel has a localization object, but another
    // caller may arrive here before any target has been set.
    if (pClientTextsTarget == nullptr) return;
    // Walks from the first row to the last, so the position in the table decides the order of
    // registration. The rows numbered 0 must stay in front: their keys end in 1, 2 or 3, the
    // numbers that the later rows use as their language. "Short_Language_Description_1" with "FR",
    // for example, declares the language of the rows that start with 1. A row for a further
    // language needs its description rows in that first block as well.
    for (const ClientText &t : aClientTexts)
    {
        // Category and key together name a text: language 3 has the key "Options" under both
        // "VelmoLauncher" and "Menu_Options", with a different text for each. A key is an
        // identifier even where it reads like a display text: "Quitter" gives "Quit" in languages
        // 2 and 3. Correcting the wording of a text therefore means changing the last column,
        // while changing a key also affects the code that asks for it. The three String objects
        // are temporaries that live until the end of this statement.
        pClientTextsTarget->SetTranslationFor(t.iLanguage, EngineCore::String(t.pCategory), EngineCore::String(t.pKey), EngineCore::String(t.pText));
    }
}

// Gives the upper limit for GetClientTextAt, whose valid indexes run from 0 to this count minus 1.
// All rows are counted, including the language descriptions, so this is not the number of texts
// per language. The result is the same before and after registration.
uint32_t GetClientTextCount( )
{
    // Total size divided by the size of one row, so the count follows by itself when rows are
    // added or removed. This works only while aClientTexts is a real array visible here; with a
    // pointer the division would give a wrong number. The cast brings the size_t result to the
    // index type of GetClientTextAt.
    return uint32_t(sizeof(aClientTexts) / sizeof(aClientTexts[0]));
}

// Gives direct access to a row in registration order, without a target and without going through
// the localization object. The caller has to keep i below GetClientTextCount(), because the index
// is used as it comes. Languages do not have equal sets of keys, "Show Log" for one exists only in
// language 3, so the row for another language cannot be found by adding a fixed distance to i.
const ClientText &GetClientTextAt( uint32_t i )
{
    // Returns a reference into the constant table, not a copy; it stays valid for the whole run
    // and the caller has nothing to free. Index 0 is the short description "FR", and index 6,
    // after the six description rows, is the first row of language 1.
    return aClientTexts[i];
}

}} // namespace Corvane::ClientCore
